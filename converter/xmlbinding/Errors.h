// Error kinds of the binding. Callers tell them apart: value errors (bad values,
// bad schema content, unknown names), the missing-member error (an element has
// no member of that name), lookup and index errors, and XML syntax errors.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace xmlbinding {

class BindingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ValueError : public BindingError
{
public:
    using BindingError::BindingError;
};

// An element object has no member of that name.
class MissingMemberError : public BindingError
{
public:
    using BindingError::BindingError;
};

// A key or child that should be there is not (e.g. any-content without its "p").
class LookupError : public BindingError
{
public:
    using BindingError::BindingError;
};

class IndexError : public BindingError
{
public:
    using BindingError::BindingError;
};

// Not well-formed XML, or an XML Schema that libxml2 cannot compile.
class XmlError : public BindingError
{
public:
    XmlError(const std::string &message, int line = 0) : BindingError(message), m_line(line) { }
    int line() const { return m_line; }

private:
    int m_line;
};

// printf-like formatting of the binding's fixed messages ("%s", "%d" only).
std::string formatMessage(const char *format, const std::string &a);
std::string formatMessage(const char *format, const std::string &a, const std::string &b);

} // namespace xmlbinding
