#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "ui/BaseUI.h"

class DataError;

// Names of panels, for code that wants them as values; none are listed yet.
enum class PanelName {};

// Opens every screen and dialog from its template "UI/<class name>", each on a numbered layer; a
// higher layer covers a lower one. Lives inside the interface canvas of the start scene.
class UIManager : public MonoSingleton<UIManager> {
public:
    // How long a screen or dialog takes to fade in as it opens.
    static constexpr float kOpenSeconds = 0.2f;
    // An open panel and its scene object.
    struct OpenPanel {
        engine::Ref<BaseUI> ui;
        engine::Ref<engine::GameObject> go;
    };

    // Builds the layer and mask templates; the boot object calls it before the first panel (the
    // first layer builds them too, should it come first).
    void Inits();
    // The container of a layer, made on first use as "layer:<n>" with canvas sorting order n.
    engine::GameObject* FindLayer(int layer);

    // The one instance of panel class T, made from its template on layar the first time (later calls
    // keep the layer it was made on), brought to the front of its layer, then Init(args) and
    // AuitInit(). Null, with "未加载到预设体！" and the template's path on the console, when there is
    // no template.
    template <class T>
    T* Show(int layar, const Args& args = {}) {
        auto* ui = ShowNamed(std::string(engine::TypeShortName<T>()), layar, args,
                             [](engine::GameObject& g) -> BaseUI* { return g.GetComponent<T>(); });
        return dynamic_cast<T*>(ui);
    }
    // The same for a panel class known only by its registered name ("HomePanel"): for screens that
    // lead to a panel of a module they cannot include. Null, with an error naming it on the console,
    // when no such class is registered.
    BaseUI* ShowByName(const std::string& className, int layar, const Args& args = {});
    // A fresh copy of T's template on layar every time, not recorded anywhere; only Init(args) runs.
    template <class T>
    T* ShowInstance(int layar, const Args& args = {}) {
        auto* ui = ShowCopy(std::string(engine::TypeShortName<T>()), layar, args,
                            [](engine::GameObject& g) -> BaseUI* { return g.GetComponent<T>(); });
        return dynamic_cast<T*>(ui);
    }

    // A damaged table the panel needs (the error names its file): the error goes to the console and
    // the panel closes at once, out of this frame's taps, whether it is open or still opening.
    void Refuse(BaseUI* panel, const DataError& e);
    // Deactivates a panel; it stays open (recorded) and the next Show brings it back.
    void Hide(BaseUI* ui);
    // Closes and destroys a panel opened by Show; anything else is left alone.
    void ClosePanel(BaseUI* ui);
    // Closes every open panel whose object name begins with "SlotGame".
    void CloseAllGame();
    // The object of T's recorded instance, or null.
    template <class T>
    engine::GameObject* FindUI() {
        return FindUIByName(std::string(engine::TypeShortName<T>()));
    }
    engine::GameObject* FindUIByName(const std::string& name);

    // Escape: taps the escape button of the top-most open panel that offers one (highest layer,
    // front-most first). A tap that something covers (a dialog without a close button, the input
    // lock) does nothing. True when a button took the tap.
    bool PressEscape();
    // The active open panels, the top-most first (highest layer, front-most first): where keyboard
    // focus looks for controls.
    std::vector<engine::GameObject*> PanelsTopFirst() const;

    // Open panels in the order they were first shown.
    const std::vector<OpenPanel>& panleList();
    engine::GameObject* layerPrefab() const { return _layerPrefab.get(); }
    engine::GameObject* maskPrefab() const { return _maskPrefab.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    using Picker = std::function<BaseUI*(engine::GameObject&)>;
    engine::GameObject* CreateLayer(int layer);
    BaseUI* ShowNamed(const std::string& name, int layar, const Args& args, const Picker& pick);
    // Screens and dialogs open with a short fade, well under a quarter of a second.
    void FadeIn(engine::GameObject& go);
    BaseUI* ShowCopy(const std::string& name, int layar, const Args& args, const Picker& pick);
    // A copy of "UI/<name>" on the layer, or null after the console error.
    engine::GameObject* MakeCopy(const std::string& name, int layar, const Picker& pick, BaseUI*& panel);
    void Prune();

    std::string _uiPath = "UI";
    std::vector<OpenPanel> _panleList;
    std::unordered_map<std::string, engine::Ref<BaseUI>> _panlePrefeb;
    std::map<int, engine::Ref<engine::GameObject>> _layerList;
    engine::Ref<engine::GameObject> _layerPrefab;
    engine::Ref<engine::GameObject> _maskPrefab;
    uint64_t keyListener_ = 0;
};
