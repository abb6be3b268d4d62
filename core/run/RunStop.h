#pragma once

#include <stop_token>

// What the threads of one run see of its stop: the run looks at stop before
// it starts each camera; the cameras' HTTP clients look at giveUp while
// their transfers wait.
struct RunStopToken
{
    std::stop_token stop;
    std::stop_token giveUp;
};

// The two stops a user can ask of a run, owned by whoever started it; each
// request stays. A RunStop serves one run: the next run gets a new one, so
// no stop ever carries over.
//
// Stop: no camera is started after it; the cameras in progress finish and
// are logged, then the run ends with 003.
// GiveUp: Stop, and the cameras in progress are given up as well: their
// transfers fail as an unreachable camera's do (301), at once (the loop that
// drives them wakes for giveUp, even in the middle of a name's look-up), and
// every later transfer of the run fails at once.
//
// Threads: any thread may ask for either; the run's threads read the token.
class RunStop
{
public:
    void Stop() { m_stop.request_stop(); }
    void GiveUp()
    {
        // Stop first, so that a camera given up is never followed by another.
        m_stop.request_stop();
        m_giveUp.request_stop();
    }
    [[nodiscard]] RunStopToken Token() const { return {m_stop.get_token(), m_giveUp.get_token()}; }

private:
    std::stop_source m_stop;
    std::stop_source m_giveUp;
};
