#pragma once

namespace net {
struct HttpError;
}

class TaggedURLConnection;

// What a tagged connection tells the object that started it, on the main
// thread; the connection's tag tells several connections apart. Both
// callbacks are optional.
class TaggedURLConnectionDelegate {
public:
    virtual ~TaggedURLConnectionDelegate() = default;

    // A reply arrived, whatever its status; the connection's request holds it.
    virtual void connectionDidFinishLoading(TaggedURLConnection& connection) { (void)connection; }
    virtual void connectionDidFailWithError(TaggedURLConnection& connection, const net::HttpError& error) {
        (void)connection;
        (void)error;
    }
};
