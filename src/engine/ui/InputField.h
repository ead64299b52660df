#pragma once
#include <string>

#include "engine/ui/Selectable.h"

namespace engine {

// A one-line (or multi-line) text entry. A tap focuses it; typed text and pastes go to the end, the
// backspace key removes the last character, Return ends the entry of a one-line field (as does
// focusing anything else), and every change of the text is announced.
class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, EmailAddress, Password };
    enum class LineType { SingleLine, MultiLineNewline };

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (cut to the character limit and the content type) and announces a change.
    void text(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    // Characters (not bytes); 0 means no limit.
    int characterLimit() const { return characterLimit_; }
    void characterLimit(int n);
    ContentType contentType() const { return contentType_; }
    void contentType(ContentType t) { contentType_ = t; }
    LineType lineType() const { return lineType_; }
    void lineType(LineType t) { lineType_ = t; }
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // The label that shows the text and the one shown while it is empty.
    Text* textComponent() const { return textComponent_.get(); }
    void textComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void placeholder(Graphic* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(KeyCode key) override;
    bool TakesKeys() const override { return focused_ && IsInteractable(); }

    void ReadProps(const Props& p) override;
    void RemapReferences(const ObjectRemap& m) override;

    // Characters of a UTF-8 string (invalid bytes count one each).
    static size_t CharacterCount(const std::string& s);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Append(const std::string& utf8);
    void Change(std::string t, bool notify);
    std::string Filter(const std::string& in, size_t room) const;
    std::string Filtered(std::string t) const;
    bool Accepts(uint32_t cp, const std::string& sofar) const;
    void Show();

    std::string text_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    bool focused_ = false;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
};

}  // namespace engine
