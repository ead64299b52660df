#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "data/IStreamData.h"
#include "data/Stream.h"
#include "engine/core/Debug.h"
#include "engine/core/Types.h"

// Tool-side store of whole objects, one file per class: the file is named after the class's full name
// (namespace separators as dots) in the configs folder of the project, and holds what the object's
// IStreamData writes. The game itself does not use it.
class SerializeData {
public:
    static SerializeData& InstanceSD();

    // Not used; kept with the utility.
    std::string path;

    // Where the files go; "Assets/Resources/Configs" under the working folder unless set.
    const std::string& folder() const { return _folder; }
    void folder(std::string dir) { _folder = std::move(dir); }

    bool IsExistFile(const std::string& file) const;

    // Writes data to its class's file, creating the folder, and logs the file as a warning. File
    // errors raise DataError.
    template <class T>
    requires std::is_base_of_v<IStreamData, T>
    void WriteStreamData(T& data) {
        std::string file = FileFor(engine::TypeFullName<T>());
        engine::Debug::LogWarning(file);
        MakeFolder();
        FileStream out(file, FileStream::Mode::Create);
        data.WriteStreamData(out);
        out.Close();
    }

    // Logs the file as a warning and reads a new T from it; null when there is no file. Damaged
    // bytes raise what T's reader raises.
    template <class T>
    requires std::is_base_of_v<IStreamData, T> && std::is_default_constructible_v<T> std::shared_ptr<T>
    LoadStreamData() {
        std::string file = FileFor(engine::TypeFullName<T>());
        engine::Debug::LogWarning(file);
        if (!IsExistFile(file)) return nullptr;
        auto data = std::make_shared<T>();
        FileStream in(file, FileStream::Mode::Open);
        data->ReadStreamData(in);
        return data;
    }

private:
    std::string FileFor(std::string_view typeName) const;
    void MakeFolder() const;

    std::string _folder = "Assets/Resources/Configs";
};
