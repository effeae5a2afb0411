// Ordered lists of event callbacks with increasing ids; dispatch stops at the first that handles the event.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace qv::app {

// Id of a registered callback, unique within its list.
using CallbackId = int32_t;

// Callables taking an event by value and returning true when they handled it.
template <typename EventT>
class CallbackList {
public:
    using Callback = std::function<bool(EventT)>;

    // Appends a callable; its id is 0 in an empty list, else the last id plus 1.
    CallbackId registerCallback(Callback callback)
    {
        const CallbackId id = mEntries.empty() ? 0 : mEntries.back().first + 1;
        mEntries.emplace_back(id, std::move(callback));
        return id;
    }

    // Calls the callables in id order with a copy of the event until one returns true;
    // returns whether one did. An empty callable throws std::bad_function_call.
    bool call(const EventT& event) const
    {
        // A deque and indexing keep the walk and the running callable valid when a
        // callable registers another one.
        for (std::size_t i = 0; i < mEntries.size(); ++i) {
            if (mEntries[i].second(event))
                return true;
        }
        return false;
    }

    bool empty() const { return mEntries.empty(); }
    std::size_t size() const { return mEntries.size(); }
    // Id of entry i in list order.
    CallbackId idAt(std::size_t i) const { return mEntries.at(i).first; }

private:
    std::deque<std::pair<CallbackId, Callback>> mEntries;
};

} // namespace qv::app
