#pragma once

// The practice runner still names its judge by the old name; it goes once the runner takes
// JudgeAi itself.
#include "judge_ai.h"

using OrchestraService = JudgeAi;
