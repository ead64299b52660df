#pragma once

namespace Utils {

// Saves the player id, first-launch time and version on the first launch; later calls keep them.
void CreatUid();

}  // namespace Utils
