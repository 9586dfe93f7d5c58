// Fatal generation error: no program can be produced after it.
#pragma once

#include <stdexcept>
#include <string>

namespace plcgen {

class PLCGenException : public std::runtime_error
{
public:
    explicit PLCGenException(const std::string &message)
        : std::runtime_error(message)
    {
    }
};

} // namespace plcgen
