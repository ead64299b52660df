#pragma once

// Builds the objects the start scene holds from the outset.
void BuildStartScene();
