#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Resources.h"
#include "engine/core/Types.h"

// Shared helpers of the game, in one namespace across the layers. Each layer declares its own part
// beside its body: this header the basics; core/Analytics.h the analytics events; core/NumberFormat.h
// the number texts; state/Identity.h the player's identity; ui/UiUtils.h the interface helpers;
// redeem/RedeemMail.h the redeem request mail.
namespace Utils {

// The first 8 bytes of a new random GUID read as a little-endian signed 64-bit integer.
int64_t GenerateId();
// A new GUID as 36 lowercase characters in groups 8-4-4-4-12.
std::string CreatUserId();
std::string Base64Code(const std::string& str);

// A resource of kind T (null when absent).
template <class T>
std::shared_ptr<T> LoadRes(const std::string& path) {
    return engine::Resources::Load<T>(path);
}
// T's full class name (a storage key).
template <class T>
std::string ConvertClassNam() {
    return std::string(engine::TypeFullName<T>());
}

}  // namespace Utils
