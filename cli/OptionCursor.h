#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a command line one argument at a time, taking "--name value" and
// "--name=value" alike, so that every command of the tool reads its options
// by the same rules and says the same when one is wrong.
class OptionCursor
{
public:
    explicit OptionCursor(const std::vector<std::string>& args) : m_args(args) {}

    // Moves to the next argument; false after the last.
    bool Next();
    // The argument as given.
    const std::string& Argument() const { return m_args[m_index]; }
    // The argument up to its '=', for an argument that starts with "--".
    const std::string& Name() const { return m_name; }

    // The option's value: what follows its '=', or else the next argument.
    // False with the reason in error when there is none.
    [[nodiscard]] bool TakeValue(std::string& value, std::string& error);
    // False with the reason in error when the option was given a value.
    [[nodiscard]] bool NoValue(std::string& error) const;

private:
    const std::vector<std::string>& m_args;
    std::size_t m_index = 0;
    std::size_t m_next = 0;
    std::string m_name;
    std::string m_inlineValue;
    bool m_hasInlineValue = false;
};
