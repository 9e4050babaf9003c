#pragma once

// Told when a titled web page closes (Back without a back address, the
// close address or the sign-up address).
class KRWebViewDelegate {
public:
    virtual ~KRWebViewDelegate() = default;
    virtual void krWebViewClose() {}
};
