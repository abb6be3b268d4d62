#pragma once

#include <cstdint>

// The memory-card vocabulary a camera shares with the run and the log's
// builders. Depends on nothing, so that the log can read a camera's
// outcome without knowing the camera layer.

// Operations of a run and of a camera's requests, numbered as the command
// line's and the log's texts have always been chosen by them.
enum class Operation : int32_t {
    Unmount = 0,
    Mount = 1,
    AcquireInformation = 2,
};

// The card state of an information reply. The camera may send any number;
// every value other than these two reads as "no card inserted", so the type
// holds any int32_t.
enum class CardState : int32_t {
    NoCard = 0,
    NotMounted = 1,
    Mounted = 2,
};

// The camera's result of a mount or unmount. The camera may send any number;
// every value other than these three reads as a refused request.
enum class CardResult : int32_t {
    Done = 0,
    CardInUse = 102,
    NoCard = 103,
};
