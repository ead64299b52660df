#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/ScriptManager.h"
#include "data/IGameData.h"
#include "data/Stream.h"
#include "engine/core/Types.h"

struct GameDataFactory;

// The base of a saved data class T: one process-wide object, made when GameDataManager registers
// it, that streams itself through the hooks below.
template <class T>
class BaseGameData : public IGameData {
public:
    // The object, or null before registration; it is never made here.
    static T* Instance() { return _instance.get(); }
    const std::string& ClassName() const { return _className; }

    void OnLoadData(const std::vector<uint8_t>* bytes) override {
        if (bytes == nullptr) {
            Log::Info("加载空的数据:" + _className);
            return;
        }
        Log::Info("加载缓存数据:" + _className);
        MemoryStream stream(*bytes);
        OnLoadStreamProgress(stream);
        OnDataLoadFinish();
    }
    std::optional<std::vector<uint8_t>> OnSaveData() override {
        Log::Info("保存缓存数据:" + _className);
        MemoryStream stream;
        OnSaveStreamProgress(stream);
        OnSaveFinish();
        return stream.ToArray();
    }
    void CreateData() override {
        Log::Info("创建数据:" + _className);
        OnCreateData();
    }
    void ClearData() override {}

protected:
    virtual void OnInitialize() { _className = std::string(engine::TypeShortName<T>()); }
    virtual void OnDataLoadFinish() {}
    virtual void OnSaveFinish() {}
    virtual void OnLoadStreamProgress(Stream& stream) { (void)stream; }
    virtual void OnSaveStreamProgress(Stream& stream) { (void)stream; }
    virtual void OnCreateData() {}

private:
    friend struct GameDataFactory;
    static T* InitializeInstance() {
        if (!_instance) {
            _instance.reset(new T());
            // Through the base, where the hook is reachable whatever T's own access to it.
            static_cast<BaseGameData*>(_instance.get())->OnInitialize();
        }
        return _instance.get();
    }
    static inline std::unique_ptr<T> _instance;
    std::string _className;
};

// The door to BaseGameData<T>::InitializeInstance for the registration below.
struct GameDataFactory {
    template <class T>
    static IGameData* Initialize() {
        return BaseGameData<T>::InitializeInstance();
    }
    // ---- For tests only: forgets the object, so the next registration makes a fresh one.
    template <class T>
    static void ForgetForTests() {
        BaseGameData<T>::_instance.reset();
    }
};

// Registers a saved data class T of the given kind (in a .cpp):
//   BINGO_REGISTER_GAME_DATA(PlayerProfile, GameDataType::ProfileData);
template <class T>
const ScriptClass& RegisterGameDataClass(GameDataType kind) {
    ScriptClass c = MakeScriptClass<T>();
    c.baseOperations.push_back({"InitializeInstance", false,
                                [](const std::any&) { return std::any(GameDataFactory::Initialize<T>()); }});
    c.marks.push_back(std::make_shared<const RegisterGameData>(kind));
    return ScriptRegistry::Add(std::move(c));
}
#define BINGO_REGISTER_GAME_DATA(T, kind)                                                  \
    static const ScriptClass& BINGO_CAT(bingo_game_data_reg_, __LINE__) [[maybe_unused]] = \
        ::RegisterGameDataClass<T>(kind)
