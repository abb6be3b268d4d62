#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A strict reader of the JSON the command-line tool prints (objects, arrays,
// strings with every escape, integers, true, false, null), so that the tests
// check the output against JSON's grammar rather than against our writer.
namespace minijson {

struct Value
{
    enum class Kind {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    long long number = 0;
    std::string text;  // UTF-8
    std::vector<Value> items;
    std::map<std::string, Value> members;
    std::vector<std::string> memberOrder;
};

// The value of a whole text, or nullopt when the text is not exactly one
// valid JSON value (whitespace around it allowed).
std::optional<Value> Parse(std::string_view text);

}  // namespace minijson
