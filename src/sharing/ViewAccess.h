#pragma once

#include <QByteArray>
#include <QUrl>

// Who may watch: everyone who reaches the port, or, with a token, only
// requests whose query carries "token=" with it. The comparison takes the
// same time wherever the first difference lies, so the token cannot be
// guessed a character at a time from the answer's timing.
//
// A view kept to the loopback address answers only requests that name it by
// a loopback name ("Host:"): a web page whose own name was made to point at
// 127.0.0.1 (DNS rebinding) would otherwise count as the view's own page.
class ViewAccess {
public:
    ViewAccess() = default;
    explicit ViewAccess(QByteArray token)
        : m_token(std::move(token))
    {
    }

    bool hasToken() const { return !m_token.isEmpty(); }
    bool allows(const QUrl &url) const;

    void setLoopbackOnly(bool loopbackOnly) { m_loopbackOnly = loopbackOnly; }
    // hostHeader: the request's "Host:" value (name or address, optional port).
    bool allowsHost(const QByteArray &hostHeader) const;

    static bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

private:
    QByteArray m_token;
    bool m_loopbackOnly = false;
};
