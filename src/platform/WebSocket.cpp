/*
 * Runs a WebSocket as a small state machine on the main thread, in front of a session that lives
 * on the network thread. Commands travel to the session through Impl::Post, and its events return
 * through Impl::Back, where the state decides whether a handler still hears them. A socket moves
 * from Idle through Connecting and Open, perhaps Closing, to Ended, and is never reused:
 * connecting again takes a new object.
 */
#include "platform/WebSocket.h"

#include <utility>

#include "platform/Settings.h"
#include "platform/net/NetLoop.h"
#include "platform/net/WsSession.h"

namespace platform {

// Main-thread state; the session is touched only on the network thread.
struct WebSocket::Impl : std::enable_shared_from_this<WebSocket::Impl> {
    enum class State { Idle, Connecting, Open, Closing, Ended };

    std::string url;
    Handlers handlers;
    State state = State::Idle;
    std::shared_ptr<net::WsSession> session;  // network thread only

    // Runs `fn` on the main thread unless the socket was silenced meanwhile.
    template <class Fn>
    static void Back(const std::weak_ptr<Impl>& weak, Fn fn) {
        // Only a weak pointer travels with the event, so a queued event does not keep a dropped
        // socket alive and is discarded once it is gone.
        net::Deliver([weak, fn = std::move(fn)]() mutable {
            if (auto self = weak.lock()) fn(*self);
        });
    }

    void End() {
        if (state == State::Ended) return;
        state = State::Ended;
    }

    // Network thread: the one road from the session to this object.
    net::WsEvents Events() {
        std::weak_ptr<Impl> weak = weak_from_this();
        net::WsEvents e;
        e.opened = [weak] {
            Back(weak, [](Impl& s) {
                // Close() may have been called while this event was queued; the state is then
                // Closing and the late open is ignored.
                if (s.state != State::Connecting) return;
                s.state = State::Open;
                if (s.handlers.onOpen) s.handlers.onOpen();
            });
        };
        e.message = [weak](std::string text) {
            Back(weak, [text = std::move(text)](Impl& s) {
                // Text that arrives after Close() is dropped, because the state is no longer Open.
                if (s.state == State::Open && s.handlers.onMessage) s.handlers.onMessage(text);
            });
        };
        e.warning = [weak](std::string reason) {
            Back(weak, [reason = std::move(reason)](Impl& s) {
                if (s.state != State::Ended && s.handlers.onErrorDescription)
                    s.handlers.onErrorDescription(reason);
            });
        };
        e.closed = [weak](int code, std::string reason) {
            Back(weak, [code, reason = std::move(reason)](Impl& s) {
                if (s.state == State::Ended) return;
                // Ended is set before the handler runs, so a handler that calls Send or Close
                // finds a finished socket, and a later closed or failed event is ignored.
                s.End();
                if (s.handlers.onClose) s.handlers.onClose(code, reason);
            });
        };
        e.failed = [weak](std::string error) {
            Back(weak, [error = std::move(error)](Impl& s) {
                if (s.state == State::Ended) return;
                s.End();
                if (s.handlers.onError) s.handlers.onError(error);
            });
        };
        return e;
    }

    void Post(std::function<void(net::WsSession&)> fn) {
        // The job holds a strong reference, so a close requested by the destructor still finds the
        // session after the WebSocket object is gone. When no session could be made, the job does
        // nothing.
        net::Post([self = shared_from_this(), fn = std::move(fn)] {
            if (self->session) fn(*self->session);
        });
    }
};

WebSocket::WebSocket(std::string url) : impl_(std::make_shared<Impl>()) {
    impl_->url = std::move(url);
}

// Handlers go first, so the close that follows reaches nobody.
WebSocket::~WebSocket() {
    Detach();
    Close();
    if (impl_->state != Impl::State::Ended && impl_->state != Impl::State::Idle) impl_->End();
}

const std::string& WebSocket::url() const {
    return impl_->url;
}

void WebSocket::SetHandlers(Handlers handlers) {
    impl_->handlers = std::move(handlers);
}

void WebSocket::Detach() {
    impl_->handlers = {};
}

void WebSocket::Connect(std::chrono::milliseconds timeout) {
    // Only the first call counts; a second one, or one after Close(), does nothing.
    if (impl_->state != Impl::State::Idle) return;
    impl_->state = Impl::State::Connecting;
    net::BeginOperation();
    std::weak_ptr<Impl> weak = impl_;
    // Failures are delivered through Back like session events, so onError takes the same road
    // whether the address was bad or the session could not be made.
    auto fail = [weak](std::string error) {
        Impl::Back(weak, [error = std::move(error)](Impl& s) {
            if (s.state == Impl::State::Ended) return;
            s.End();
            if (s.handlers.onError) s.handlers.onError(error);
        });
    };
    const Settings& settings = GetSettings();
    if (settings.offline) return fail("offline");
    auto url = net::ParseUrl(impl_->url, true);
    if (!url) return fail("not a WebSocket address: " + impl_->url);
    // The session is created and started inside the job because only the network thread may touch
    // it. The URL and CA path are captured by value for the same reason.
    net::Post([impl = impl_, url = *url, caFile = settings.caFile, timeout, fail]() mutable {
        std::string error;
        impl->session = net::MakeWsSession(url, caFile, kMaxMessageBytes, impl->Events(), error);
        if (!impl->session) return fail(error);
        impl->session->Start(timeout);
    });
}

bool WebSocket::Send(const std::string& text) {
    if (impl_->state != Impl::State::Open) return false;
    impl_->Post([text](net::WsSession& s) { s.Write(text); });
    return true;
}

void WebSocket::Close() {
    using State = Impl::State;
    // With no connection attempt there is no session to close, so the socket ends at once without
    // an event.
    if (impl_->state == State::Idle) {
        impl_->state = State::Ended;
        return;
    }
    if (impl_->state != State::Connecting && impl_->state != State::Open) return;
    // Closing is not the end: the session's closed or failed event moves the state to Ended and
    // tells the handler.
    impl_->state = State::Closing;
    impl_->Post([](net::WsSession& s) { s.Close(); });
}

bool WebSocket::IsOpen() const {
    return impl_->state == Impl::State::Open;
}

bool WebSocket::IsConnecting() const {
    return impl_->state == Impl::State::Connecting;
}

}  // namespace platform
