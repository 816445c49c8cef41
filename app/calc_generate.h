// korvane-calc generate: a long-Yagi starting design (tools/yagi_generator.h);
// args are those after "generate".
#pragma once

#include <string>
#include <vector>

int CalcGenerate(const std::vector<std::string>& args);
