#pragma once

#include <QByteArray>
#include <QUrl>

// Who may watch: everyone who reaches the port, or, with a token, only
// requests whose query carries "token=" with it. The comparison takes the
// same time wherever the first difference lies, so the token cannot be
// guessed a character at a time from the answer's timing.
class ViewAccess {
public:
    ViewAccess() = default;
    explicit ViewAccess(QByteArray token)
        : m_token(std::move(token))
    {
    }

    bool hasToken() const { return !m_token.isEmpty(); }
    bool allows(const QUrl &url) const;

    static bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

private:
    QByteArray m_token;
};
