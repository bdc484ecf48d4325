#pragma once

#include <functional>
#include <string>
#include <vector>

namespace norv {

// Deep links of the registered scheme. Links that arrived before anyone subscribed are
// held and delivered to the first subscriber, so a link that started the program is not lost.
class DeepLinks {
public:
    using Listener = std::function<void(const std::vector<std::string>& urls)>;
    virtual ~DeepLinks() = default;
    // Listeners run on the event loop's thread, once per delivery.
    virtual void subscribe(Listener listener) = 0;
    // The links with which the program was started, if any.
    virtual std::vector<std::string> current() const = 0;
};

} // namespace norv
