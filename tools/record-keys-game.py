#!/usr/bin/env python3
"""Records a whole game played by keys alone as a test script (tests/scripts/keys_only_*.script).

A key-only player: Tab once on the home screen, the arrows to the play button, then no Tab again.
In the game it presses Return on what the focus ring is on when that is what the open panel offers
(CALL, SPIN, a treasure box, COLLECT, a boost's free use, the way out of the offer of more balls, the
end panel's buttons), walks the ring with `key-to` (arrow keys) to each number that may be daubed
and back to CALL, and opens one boost's tip. Where the ring is anywhere else it stops and says so:
that is a stall a player would meet.

The game is deterministic for a seed, so the script is built one step at a time, replaying it from
the start after each step and reading the scene tree and the ring. Run it again when a change of
the game's flow (its tables, its timings) moves a recorded script:

    tools/record-keys-game.py build/bingo 4 tests/scripts/keys_only_4_cards.script
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = 'Canvas/UIManager/'
GAME = ROOT + 'layer:2/GamePanel/'
CALL = GAME + 'Rack/CallBallBtn'
SPIN = GAME + 'SlotGame/Machine/SpinBtn'
PLAY_BUTTON = {1: 'PlayBtn1', 2: 'PlayBtn2', 4: 'PlayBtn3'}
SEED, NOW = '5', '2026-03-04 10:00:00'
# The player has finished the tutorial and holds three keys, so the treasure box opens at once.
PRESET = [['Guide_1', 'int', '1'], ['Guide_2', 'int', '1'], ['Guide_3', 'int', '1'], ['Key', 'float', '30']]
HEADER = """# A whole {cards}-card game by keys alone, recorded by tools/record-keys-game.py (run it again when the
# game's flow moves). The player has finished the tutorial and holds three keys (set in the store
# first), so the treasure box opens early in the game. After the play button no Tab is pressed:
# each panel that opens over the game brings the focus ring to the control the player wants (SPIN,
# the first closed box, COLLECT, a boost's free use, the way out of the offer of more balls, the end
# panel's buttons), and each that closes gives it back to CALL, checked by expect-focus before every
# press; the arrows (key-to) only take the ring from CALL to a number that may be daubed and back.
"""


def run(binary, data, script_lines):
    shutil.rmtree(data, ignore_errors=True)
    for preset in PRESET:
        subprocess.run([binary, 'prefs', 'set'] + preset + ['--data-dir', data], check=True,
                       stdout=subprocess.DEVNULL)
    probe = os.path.join(os.path.dirname(data), 'probe.script')
    with open(probe, 'w') as f:
        f.write('\n'.join(script_lines + ['tree', 'expect-focus Canvas']) + '\n')
    p = subprocess.run([binary, '--headless', '--seed', SEED, '--now', NOW, '--data-dir', data, '--script', probe],
                       capture_output=True, text=True)
    return p.stdout, p.stderr


def active_paths(tree):
    """The paths of the objects shown in the scene, with name[N] where siblings share a name."""
    nodes = []
    for line in tree.splitlines():
        m = re.match(r'^( *)(\S.*)$', line)
        if not m:
            continue
        name = m.group(2).split(' text=')[0]
        nodes.append((len(m.group(1)) // 2, name.replace(' (inactive)', ''), name.endswith(' (inactive)')))
    parents, stack = [], []
    for i, (depth, _, _) in enumerate(nodes):
        stack = stack[:depth]
        parents.append(stack[-1] if stack else -1)
        stack.append(i)
    siblings = {}
    for i, (_, name, _) in enumerate(nodes):
        siblings.setdefault((parents[i], name), []).append(i)
    paths, shown, out = {}, {}, set()
    for i, (_, name, inactive) in enumerate(nodes):
        p = parents[i]
        same = siblings[(p, name)]
        part = name if len(same) == 1 or p < 0 else '%s[%d]' % (name, same.index(i) + 1)
        paths[i] = (paths[p] + '/' if p >= 0 else '') + part
        shown[i] = (shown[p] if p >= 0 else True) and not inactive
        if shown[i]:
            out.add(paths[i])
    return out


def ring(err):
    m = re.search(r"expect-focus Canvas: expected the focus ring on it, found it on '([^']*)'", err)
    return m.group(1) if m else None


def press(path, wait):
    return ['expect-focus ' + path, 'key Return', 'wait %s' % wait]


def next_step(shown, at, script, state):
    """The commands that come next, an empty list at the end, or None for a stall."""
    def open_(panel):
        return ROOT + panel in shown

    if at is None and open_('layer:1000/LockPanel/Lock'):
        return ['wait 0.5']  # a line is being paid
    if open_('layer:10/CommonAwardPanel'):
        return press(ROOT + 'layer:10/CommonAwardPanel/Box/CollectBtn', 1)
    if open_('layer:10/TreasureBoxPanel'):
        box = ROOT + 'layer:10/TreasureBoxPanel/'
        keys = [p for p in shown if re.match(re.escape(box) + r'Keys/Key[^/]*$', p)]
        if at and at.startswith(box) and (keys or at.endswith('CloseBtn')):
            note = []
            if at.endswith('Box0/TreasureBox'):
                note = ['# Three keys: the treasure box opens with the ring on the first box; each pick moves it to',
                        '# the next closed one, and with the keys spent it goes to the way out once that shows.']
            return note + press(at, 1)
        return ['wait 1']  # the keys are spent and the way out is on its way
    if open_('layer:10/ItemTipsPanel'):
        return press(ROOT + 'layer:10/ItemTipsPanel/Box/FreeBtn', 1)
    for layer in (10, 5):
        if open_('layer:%d/AddBallPanel' % layer):
            return (['# Out of balls: the ring is on the way out, which ends the game.'] +
                    press(ROOT + 'layer:%d/AddBallPanel/Box/CloseBtn' % layer, 1))
    if open_('layer:5/EndPanel'):
        end = ROOT + 'layer:5/EndPanel/Box/'
        state['done'] = True
        return ['# The end panel: the ring is on PLAY AGAIN; home is an arrow away.', 'expect-focus ' + end + 'AgainBtn', 'key-to ' + end + 'HomeBtn', 'key Return', 'wait 1',
                'expect-active %slayer:5/HomePanel true' % ROOT]
    if GAME + 'SlotGame' in shown:
        if at != SPIN:
            return None
        note = [] if any(l == 'expect-focus ' + SPIN for l in script[-4:]) else [
            '# A paid line: the slot machine opens with the ring on SPIN.']
        return note + press(SPIN, 4)
    if GAME + 'Turntable' in shown:
        note = [] if script[-1] == 'wait 1' else [
            '# The box bar earned a wheel spin: it turns by itself, and its award panel takes the ring.']
        return note + ['wait 1']
    if CALL not in shown:
        return None
    ready = sorted(p[:-len('/Ready')] for p in shown if p.startswith(GAME + 'Cards/') and p.endswith('/Ready'))
    if ready:
        return ['key-to ' + ready[0], 'key Return', 'wait 0.5']
    if at == CALL:
        state['calls'] += 1
        if state['calls'] == 3:
            return ['# A boost by keys: its tip opens with the ring on the free use and closes back to CALL.',
                    'key-to ' + GAME + 'Bottom/Buff1/Btn', 'key Return', 'wait 1']
        return press(CALL, 0.5)
    if at and at.startswith(GAME + 'Cards/'):
        return ['key-to ' + CALL]
    return None


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ('1', '2', '4'):
        sys.exit(__doc__)
    binary, cards, out = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    work = tempfile.mkdtemp(prefix='bingo-record-')
    data = os.path.join(work, 'data')
    script = ['wait 3', 'expect-active %slayer:1/HomePanel true' % ROOT,
              '# The home screen: Tab shows the ring, the arrows take it to the play button.', 'key Tab',
              'key-to %slayer:1/HomePanel/%s' % (ROOT, PLAY_BUTTON[cards]), 'key Return', 'wait 2']
    state = {'calls': 0, 'done': False}
    try:
        for _ in range(2000):
            o, e = run(binary, data, script)
            failed = [l for l in e.splitlines() if l.startswith('line ') and 'expect-focus Canvas:' not in l]
            if failed:
                sys.exit('\n'.join(failed))
            at = ring(e)
            step = next_step(active_paths(o), at, script, state)
            if step is None:
                sys.exit('stalled: the ring is on %s; the script so far is in %s' % (at, work))
            script += step
            if state['done']:
                break
        else:
            sys.exit('no end panel after 2000 steps')
    finally:
        if state['done']:
            shutil.rmtree(work, ignore_errors=True)
    with open(out, 'w') as f:
        f.write(HEADER.format(cards=cards) + '\n'.join(script) + '\n')


if __name__ == '__main__':
    main()
