#include "engine/ui/InputField.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Props.h"

namespace engine {

namespace {

// One UTF-8 sequence at s[i]: its code point (0xFFFD when malformed) and its length.
std::pair<uint32_t, size_t> Decode(const std::string& s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte matches none and gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Malformed or cut-off input still reports a length of 1, so the loops that step by it always
    // move on and end.
    if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return {0xFFFD, 1};
        // Six bits come from each continuation byte: 0xC3 0xA9 starts as 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, n};
}

bool IsDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

size_t InputField::CharacterCount(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += Decode(s, i).second) ++n;
    return n;
}

bool InputField::Accepts(uint32_t c, const std::string& sofar) const {
    if (c == '\n' || c == '\r')
        return lineType_ == LineType::MultiLineNewline && contentType_ == ContentType::Standard;
    // Refuses the remaining control characters, tab included, for all content types.
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && sofar.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && sofar.empty()) ||
                   (c == '.' && sofar.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAlpha(c);
        case ContentType::EmailAddress:
            return IsDigit(c) || IsAlpha(c) ||
                   std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(static_cast<char>(c)) !=
                       std::string_view::npos;
    }
    return true;
}

// What of `in` may be added to the current text: whole characters that the content type accepts,
// as many as the limit leaves room for.
std::string InputField::Filter(const std::string& in, size_t room) const {
    std::string out;
    // Starts from the current text, so the rules for '-' and '.' see what is already there: adding
    // ".2" to "1.5" in a decimal field yields just "2".
    std::string sofar = text_;
    size_t taken = 0;
    for (size_t i = 0; i < in.size() && taken < room;) {
        auto [cp, n] = Decode(in, i);
        // Refused characters are skipped without using up room, and later ones still get their
        // chance.
        if (cp != 0xFFFD && Accepts(cp, sofar)) {
            out.append(in, i, n);
            sofar.append(in, i, n);
            ++taken;
        }
        i += n;
    }
    return out;
}

void InputField::Change(std::string t, bool notify) {
    // An unchanged text stops here, so a listener that sets the same text again causes no endless
    // round of events.
    if (t == text_) return;
    text_ = std::move(t);
    // The labels are refreshed before listeners run, so they find them already showing the new
    // text.
    Show();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::text(const std::string& t) {
    Change(Filtered(t), true);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    Change(Filtered(t), false);
}

// A whole new text as the field would take it.
std::string InputField::Filtered(std::string t) const {
    // The probe has an empty text, so the new text is judged as a replacement: "-5" passes in an
    // integer field even when that field already holds digits.
    InputField probe;
    probe.characterLimit_ = characterLimit_;
    probe.contentType_ = contentType_;
    probe.lineType_ = lineType_;
    // Without a limit the room is one more than the byte count, which the number of characters
    // can't reach.
    size_t room = characterLimit_ > 0 ? static_cast<size_t>(characterLimit_) : t.size() + 1;
    return probe.Filter(t, room);
}

void InputField::characterLimit(int n) {
    characterLimit_ = n < 0 ? 0 : n;
    // Setting the text to itself cuts it to the new limit and announces the change. Filtered takes
    // its argument by value, so passing text_ is fine.
    if (characterLimit_ > 0 && CharacterCount(text_) > static_cast<size_t>(characterLimit_)) text(text_);
}

void InputField::Append(const std::string& utf8) {
    size_t have = CharacterCount(text_);
    // With a limit of 5 and 3 characters present, 2 more fit. The comparison comes first because
    // the subtraction is unsigned and would wrap on a text already over the limit.
    size_t room = characterLimit_ > 0
                      ? (have >= static_cast<size_t>(characterLimit_) ? 0 : characterLimit_ - have)
                      : utf8.size() + 1;
    std::string add = Filter(utf8, room);
    if (!add.empty()) Change(text_ + add, true);
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Return and Escape end the edit without touching the selection, so the field may still be the
    // selected object here. Setting focused_ below starts a new edit in that case too.
    if (EventSystem::currentSelectedGameObject() != gameObject())
        EventSystem::SetSelectedGameObject(gameObject());
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so onEndEdit fires once per edit even if a listener calls this
    // method again.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}
void InputField::OnSelect() {
    Selectable::OnSelect();
    if (isActiveAndEnabled() && IsInteractable()) focused_ = true;
}
void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || !IsInteractable()) return;
    Append(utf8);
}

void InputField::OnKey(KeyCode key) {
    if (!focused_ || !IsInteractable()) return;
    switch (key) {
        case KeyCode::Backspace:
            if (!text_.empty()) {
                // Back over one whole character.
                size_t last = 0;
                // Sequences vary in length, so the start of the last one is found by walking from
                // the front: in "aé" last ends at 1, and the first byte stays.
                for (size_t i = 0; i < text_.size(); i += Decode(text_, i).second) last = i;
                Change(text_.substr(0, last), true);
            }
            break;
        case KeyCode::Return:
            if (lineType_ == LineType::MultiLineNewline)
                Append("\n");
            else
                DeactivateInputField();
            break;
        case KeyCode::Escape:
            DeactivateInputField();
            break;
        // Accepts would drop line breaks and tabs and run words together, so a one-line field
        // turns them into spaces first: "a", newline, "b" pastes as "a b".
        case KeyCode::Paste: {
            std::string clip = Clipboard::GetText();
            if (lineType_ == LineType::SingleLine)
                for (char& c : clip)
                    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
            Append(clip);
            break;
        }
        default:
            break;
    }
}

void InputField::textComponent(Text* t) {
    textComponent_ = Ref<Text>(t);
    Show();
}
void InputField::placeholder(Graphic* g) {
    placeholder_ = Ref<Graphic>(g);
    Show();
}

void InputField::Show() {
    if (Text* t = textComponent_.get())
        t->text(contentType_ == ContentType::Password ? std::string(CharacterCount(text_), '*') : text_);
    if (Graphic* g = placeholder_.get()) g->enabled(text_.empty());
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}
void InputField::OnDisable() {
    // Ends a running edit before the base class shuts down, so onEndEdit still reports the text.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::ReadProps(const Props& p) {
    Selectable::ReadProps(p);
    characterLimit_ = std::max(0, p.GetInt("characterLimit", characterLimit_));
    contentType_ = p.GetEnum("contentType", contentType_,
                             {{"Standard", ContentType::Standard},
                              {"IntegerNumber", ContentType::IntegerNumber},
                              {"DecimalNumber", ContentType::DecimalNumber},
                              {"Alphanumeric", ContentType::Alphanumeric},
                              {"EmailAddress", ContentType::EmailAddress},
                              {"Password", ContentType::Password}});
    lineType_ =
        p.GetEnum("lineType", lineType_,
                  {{"SingleLine", LineType::SingleLine}, {"MultiLineNewline", LineType::MultiLineNewline}});
    if (p.Has("textComponent")) textComponent_ = Ref<Text>(p.GetComponent<Text>("textComponent"));
    if (p.Has("placeholder")) placeholder_ = Ref<Graphic>(p.GetComponent<Graphic>("placeholder"));
    // Read after the limit, content type and line type, because the filter applies all three.
    // Loading a template raises no change event.
    if (p.Has("text")) SetTextWithoutNotify(p.GetString("text"));
    Show();
}

void InputField::RemapReferences(const ObjectRemap& m) {
    Selectable::RemapReferences(m);
    m.Apply(textComponent_);
    m.Apply(placeholder_);
}

BINGO_REGISTER_COMPONENT(InputField);

}  // namespace engine
