// Fatal generation error: no program can be produced after it.
#pragma once

#include "PLCControler.h"

#include <string>

namespace plcgen {

class PLCGenException : public plcconv::FatalGenerationError
{
public:
    explicit PLCGenException(const std::string &message) : plcconv::FatalGenerationError(message) { }
};

} // namespace plcgen
