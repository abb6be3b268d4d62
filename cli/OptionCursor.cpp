/*
 * Steps through the arguments one at a time. An argument starting with "--" is split at its first
 * '=' into a name and an inline value. TakeValue then uses that value or consumes the following
 * argument, and NoValue rejects it.
 */
#include "cli/OptionCursor.h"

bool OptionCursor::Next()
{
    if (m_next >= m_args.size())
        return false;
    m_index = m_next++;
    const std::string& argument = m_args[m_index];
    m_name = argument;
    m_inlineValue.clear();
    m_hasInlineValue = false;
    // Only "--" arguments are split, and only at the first '=': "--a=b=c" gives name --a and value
    // b=c, while "-x=1" stays whole as its name.
    if (const auto eq = argument.find('='); argument.rfind("--", 0) == 0 && eq != std::string::npos) {
        m_name = argument.substr(0, eq);
        m_inlineValue = argument.substr(eq + 1);
        m_hasInlineValue = true;
    }
    return true;
}

bool OptionCursor::TakeValue(std::string& value, std::string& error)
{
    if (m_hasInlineValue) {
        value = m_inlineValue;
        return true;
    }
    if (m_next >= m_args.size()) {
        error = "option " + m_name + " needs a value";
        return false;
    }
    // The next argument is taken even when it looks like an option, e.g. "--out --quiet" gives the
    // value --quiet.
    value = m_args[m_next++];
    return true;
}

bool OptionCursor::NoValue(std::string& error) const
{
    if (m_hasInlineValue) {
        error = "option " + m_name + " takes no value";
        return false;
    }
    return true;
}
