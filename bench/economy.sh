#!/usr/bin/env bash
# What a card is worth: the bot plays 1-, 2- and 4-card sessions and the report gives, per card
# spent, the coins and dollars they paid, the share of the session's game time spent on the home
# screen waiting for the cards to refill, and what a new player's first game pays. The design notes
# of assets/config/README.md quote its figures; rerun it after a change to the tables.
#
# Usage: bench/economy.sh [BUILD_DIR] [CARDS_PER_PLAYER] [PLAYERS] [JOBS] [FIRST_GAMES]
#   defaults: build 1000 10 4 320
#
# Every player is a new one and spends the same CARDS_PER_PLAYER cards: PLAYERS one-card players
# play that many games each, twice as many two-card players half as many, four times as many
# four-card players a quarter as many. So each card count plays PLAYERS x CARDS_PER_PLAYER games
# (10,000 by default) and every player ends as deep in the balance bands as the cards bought,
# which is what "per card spent" compares. Worker k of a batch plays seed S + k; the seeds run
# from 1 up within each card count, on a fixed clock, so a rerun prints the same figures. The
# first game is FIRST_GAMES new players' tutorial game (seeds 1 up).
#
# Not a test: it takes minutes (about 2 on 4 busy cores here). JOBS worker processes at a time.
set -euo pipefail
build=${1:-build}
per_player=${2:-1000}
players=${3:-10}
jobs=${4:-4}
first=${5:-320}
bin="$build/bingo"
now="2026-03-04 10:00:00"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

[ -x "$bin" ] || {
    echo "no $bin: build it first (make build)" >&2
    exit 2
}
[ $((per_player % 4)) = 0 ] || {
    echo "CARDS_PER_PLAYER must be a multiple of 4" >&2
    exit 2
}

# N players of G games each, JOBS at a time: one line of JSON a batch.
play() {
    local cards=$1 n=$2 games=$3 file=$4 seed=1
    while [ "$n" -gt 0 ]; do
        local j=$((n < jobs ? n : jobs))
        "$bin" --headless --autoplay $((j * games)) --jobs "$j" --cards "$cards" --seed "$seed" \
            --now "$now" >>"$file"
        seed=$((seed + j))
        n=$((n - j))
    done
}

for cards in 1 2 4; do
    play "$cards" $((players * cards)) $((per_player / cards)) "$out/session-$cards.json"
done
play 1 "$first" 1 "$out/first.json"

python3 - "$out" "$per_player" "$players" "$first" <<'EOF'
import json, sys, pathlib
out, per_player, players, first = pathlib.Path(sys.argv[1]), *map(int, sys.argv[2:])

def total(path):
    t = {}
    for line in path.read_text().splitlines():
        for k, v in json.loads(line).items():
            if k != "cards_per_game":
                t[k] = t.get(k, 0) + v
    return t

print(f"{players} players x {per_player} cards for each card count, seeds from 1, clock {'2026-03-04 10:00:00'}")
print(f"{'cards':>5} {'games':>7} {'coins/card':>11} {'vs 1':>6} {'$/card':>8} {'vs 1':>6} "
      f"{'coins/game':>11} {'$/game':>7} {'lines/game':>10} {'wait':>6}")
base = None
for cards in (1, 2, 4):
    t = total(out / f"session-{cards}.json")
    spent = t["games"] * cards
    coins, dollars = t["coins_won"] / spent, t["dollars_won"] / spent
    if base is None:
        base = (coins, dollars)
    print(f"{cards:>5} {t['games']:>7} {coins:>11,.0f} {coins / base[0] - 1:>+6.1%} {dollars:>8.4f} "
          f"{dollars / base[1] - 1:>+6.1%} {t['coins_won'] / t['games']:>11,.0f} "
          f"{t['dollars_won'] / t['games']:>7.3f} {t['lines_paid'] / t['games']:>10.2f} "
          f"{t['wait_seconds'] / t['sim_seconds']:>6.1%}")
t = total(out / "first.json")
print(f"first game ({t['games']} new players): ${t['dollars_won'] / t['games']:.2f}, "
      f"{t['coins_won'] / t['games']:,.0f} coins, {t['key_pieces_won'] / t['games']:.1f} key pieces, "
      f"{t['lines_paid'] / t['games']:.2f} lines")
EOF
