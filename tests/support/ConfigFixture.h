#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "data/ConfigMgr.h"
#include "data/Stream.h"
#include "data/Util.h"
#include "engine/app/Resources.h"

// Builds a config table's bytes by hand, field by field in layout order, and installs it in memory
// under "Configs/<Record>" so the game loads it instead of the shipped one.
class TableBuilder {
public:
    TableBuilder& Rec() {
        ++count_;
        return *this;
    }
    TableBuilder& I(int32_t v) {
        Util::WriteInt(body_, v);
        return *this;
    }
    TableBuilder& F(float v) {
        Util::WriteFloat(body_, v);
        return *this;
    }
    TableBuilder& B(bool v) {
        Util::WriteBool(body_, v);
        return *this;
    }
    TableBuilder& S(const std::optional<std::string>& v) {
        Util::WriteString(body_, v);
        return *this;
    }
    TableBuilder& IA(std::vector<int32_t> v) {
        Util::WriteIntArray(body_, v);
        return *this;
    }
    TableBuilder& FA(std::vector<float> v) {
        Util::WriteFloatArray(body_, v);
        return *this;
    }
    TableBuilder& SA(std::vector<std::string> v) {
        Util::WriteStringArray(body_, v);
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        MemoryStream out;
        Util::WriteInt(out, count_);
        auto b = body_.ToArray();
        std::vector<uint8_t> all = out.ToArray();
        all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    // Installs the table and forgets what was loaded before.
    void Install(const std::string& record) const {
        engine::Resources::AddMemoryAsset("Configs/" + record, Bytes());
        ConfigMgr::Instance()->ClearConfig();
    }

private:
    int32_t count_ = 0;
    MemoryStream body_;
};
