#pragma once
#include <cstdint>

// Marks that classes carry, as attributes attached to their registration (ScriptManager.h). A mark
// kind derives from another to count as it: every mark here is a DynamicScriptAttribute.
class DynamicScriptAttribute {
public:
    virtual ~DynamicScriptAttribute() = default;
};

// A manager that ManagerCNTR::Init creates.
class RegisterManager : public DynamicScriptAttribute {};

enum class GameDataType : int32_t { ProfileData = 0, LevelData = 1, SettingData = 2 };

// A saved-data class that GameDataManager handles, with its kind.
class RegisterGameData : public DynamicScriptAttribute {
public:
    explicit RegisterGameData(GameDataType type) : DataType(type) {}
    GameDataType DataType;
};
