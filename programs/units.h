// Starts the platform and then every unit in its fixed order; each unit's end runs in reverse
// order when the process ends. Called first by every program's main.
#pragma once

void StartUnits();
