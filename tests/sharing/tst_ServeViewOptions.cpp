/*
 * Checks how the options for serving the view are judged and how requests are then admitted.
 * ServeViewOptions::judge() turns an endpoint text and a token into options or an error message,
 * and ViewAccess decides on the token in a URL and on the host name. The two meet at the token:
 * judge() limits which characters and lengths can be set, and ViewAccess compares the set token
 * with the one a request carries. Apart from the last test, each check runs over a table of rows
 * filled by its _data slot.
 */
#include "sharing/ServeViewOptions.h"
#include "sharing/ViewAccess.h"

#include <QTest>

class tst_ServeViewOptions : public QObject {
    Q_OBJECT
private slots:
    void endpoint_data();
    void endpoint();
    void token_data();
    void token();
    void access_data();
    void access();
    void hostNames_data();
    void hostNames();
    void constantTimeComparison_data();
    void constantTimeComparison();
    void urlNamesTheAddress();
};

void tst_ServeViewOptions::endpoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");

    // A bare port must not open the view to the network, so it gets the loopback address.
    // Listening on every interface takes an explicit 0.0.0.0.
    QTest::newRow("port only keeps to loopback") << "8080" << true << "127.0.0.1" << 8080;
    QTest::newRow("loopback") << "127.0.0.1:9000" << true << "127.0.0.1" << 9000;
    QTest::newRow("every address") << "0.0.0.0:80" << true << "0.0.0.0" << 80;
    QTest::newRow("interface") << "10.77.0.1:65535" << true << "10.77.0.1" << 65535;
    QTest::newRow("ipv6 in brackets") << "[::1]:8080" << true << "::1" << 8080;
    QTest::newRow("blanks around") << " 8080 " << true << "127.0.0.1" << 8080;
    // endpoint() handles this row before it looks at the valid column: an empty text yields no
    // endpoint, yet it is not an error.
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("port 0") << "0" << false << "" << 0;
    // 65535 above is the highest port accepted, so this is the first value past the range; 0 is
    // refused at the other end.
    QTest::newRow("port too large") << "65536" << false << "" << 0;
    QTest::newRow("port far too large") << "99999999" << false << "" << 0;
    QTest::newRow("host name") << "localhost:80" << false << "" << 0;
    // Without brackets the colon before the port cannot be told from those of the address, as
    // ::1:80 is itself a valid IPv6 address.
    QTest::newRow("ipv6 without brackets") << "::1:80" << false << "" << 0;
    QTest::newRow("ipv4 in brackets") << "[127.0.0.1]:80" << false << "" << 0;
    QTest::newRow("no port") << "10.0.0.1" << false << "" << 0;
    QTest::newRow("empty port") << "10.0.0.1:" << false << "" << 0;
    QTest::newRow("empty address") << ":80" << false << "" << 0;
    QTest::newRow("multicast") << "224.0.0.1:80" << false << "" << 0;
    QTest::newRow("trailing text") << "80x" << false << "" << 0;
    QTest::newRow("negative") << "-1" << false << "" << 0;
    QTest::newRow("bad octet") << "10.0.0.300:80" << false << "" << 0;
}

void tst_ServeViewOptions::endpoint()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, address);
    QFETCH(int, port);
    QString error;
    const auto options = ServeViewOptions::judge(text, QString(), false, &error);
    if (text.trimmed().isEmpty()) {
        // No option at all: nothing starts, nothing is refused.
        QVERIFY(options);
        QVERIFY(!options->startNow);
        // parse() gives no endpoint for an empty text, whereas judge() still returns options, with
        // startNow false.
        QVERIFY(!ServeViewEndpoint::parse(text));
        return;
    }
    QCOMPARE(bool(options), valid);
    // An error message has to appear exactly when the options are refused.
    QCOMPARE(error.isEmpty(), valid);
    if (!valid)
        return;
    // A failed QCOMPARE returns from the slot, so options is known to hold a value here.
    QVERIFY(options->startNow);
    QCOMPARE(options->endpoint.address, QHostAddress(address));
    QCOMPARE(int(options->endpoint.port), port);
}

void tst_ServeViewOptions::token_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("valid");

    // This row and "empty" below pass the same null QString. Only the given flag tells an option
    // left out, which is fine, from one given without a value, which is refused.
    QTest::newRow("absent") << QString() << false << true;
    QTest::newRow("plain") << "s3cret-Token_1" << true << true;
    QTest::newRow("punctuation") << "a!b#c%d" << true << true;
    QTest::newRow("plus") << "a+b" << true << true;
    QTest::newRow("empty") << QString() << true << false;
    QTest::newRow("blank inside") << "a b" << true << false;
    QTest::newRow("tab") << "a\tb" << true << false;
    QTest::newRow("not ascii") << QString::fromUtf8("密码") << true << false;
    // The limit itself is accepted and one character more is refused, which fixes the comparison
    // as inclusive.
    QTest::newRow("longest") << QString(ServeViewOptions::kMaxTokenLength, QLatin1Char('x')) << true
                             << true;
    QTest::newRow("too long") << QString(ServeViewOptions::kMaxTokenLength + 1, QLatin1Char('x'))
                              << true << false;
}

void tst_ServeViewOptions::token()
{
    QFETCH(QString, token);
    QFETCH(bool, given);
    QFETCH(bool, valid);
    QString error;
    const auto options = ServeViewOptions::judge(QStringLiteral("8080"), token, given, &error);
    QCOMPARE(bool(options), valid);
    QCOMPARE(error.isEmpty(), valid);
    if (valid)
        QCOMPARE(options->token, token.toLatin1());
}

void tst_ServeViewOptions::access_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    // An empty token turns the check off, so a request passes with or without a token of its own.
    QTest::newRow("no token, no query") << QByteArray() << "http://h/" << true;
    QTest::newRow("no token, any query") << QByteArray() << "http://h/?token=x" << true;
    QTest::newRow("right") << QByteArray("s3cret") << "http://h/?token=s3cret" << true;
    // A bare & would end the value at "a", so the token has to arrive as %26 and be decoded before
    // it is compared.
    QTest::newRow("right, encoded") << QByteArray("a&b") << "http://h/?token=a%26b" << true;
    // "+" is a plus in the query, as typed or as encodeURIComponent writes it.
    QTest::newRow("plus as typed") << QByteArray("a+b") << "http://h/?token=a+b" << true;
    QTest::newRow("plus encoded") << QByteArray("a+b") << "http://h/?token=a%2Bb" << true;
    // %20 decodes to a blank, which must not match the plus in the token.
    QTest::newRow("plus is no blank") << QByteArray("a+b") << "http://h/?token=a%20b" << false;
    QTest::newRow("percent encoded") << QByteArray("a%b") << "http://h/?token=a%25b" << true;
    QTest::newRow("right among others")
        << QByteArray("s3cret") << "http://h/live?x=1&token=s3cret" << true;
    QTest::newRow("missing") << QByteArray("s3cret") << "http://h/" << false;
    QTest::newRow("empty") << QByteArray("s3cret") << "http://h/?token=" << false;
    QTest::newRow("wrong") << QByteArray("s3cret") << "http://h/?token=s3creT" << false;
    // This row and the next differ from the token only in length, so comparing just the shared
    // part would let both through.
    QTest::newRow("prefix") << QByteArray("s3cret") << "http://h/?token=s3cre" << false;
    QTest::newRow("longer") << QByteArray("s3cret") << "http://h/?token=s3cret1" << false;
    // The parameter name has to match as a whole; "tokens" merely begins with it.
    QTest::newRow("other name") << QByteArray("s3cret") << "http://h/?tokens=s3cret" << false;
}

void tst_ServeViewOptions::access()
{
    QFETCH(QByteArray, token);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(ViewAccess(token).allows(QUrl(url)), allowed);
}

void tst_ServeViewOptions::hostNames_data()
{
    QTest::addColumn<bool>("loopbackOnly");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("allowed");

    // While serving on loopback only, the host must itself name the loopback: an address in
    // 127.x.x.x, localhost in any letter case, or [::1], with or without a port. A request without
    // a host passes too.
    QTest::newRow("address and port") << true << QByteArray("127.0.0.1:8080") << true;
    QTest::newRow("other loopback") << true << QByteArray("127.1.2.3") << true;
    QTest::newRow("localhost") << true << QByteArray("LocalHost:8080") << true;
    QTest::newRow("ipv6 loopback") << true << QByteArray("[::1]:8080") << true;
    QTest::newRow("no host") << true << QByteArray() << true;
    QTest::newRow("a name") << true << QByteArray("rebound.example:8080") << false;
    // The loopback address is only the beginning of this name, so a prefix match would wrongly
    // accept it.
    QTest::newRow("look-alike") << true << QByteArray("127.0.0.1.example") << false;
    QTest::newRow("localhost look-alike") << true << QByteArray("localhost.example") << false;
    QTest::newRow("lan address") << true << QByteArray("10.77.0.1:8080") << false;
    QTest::newRow("unclosed bracket") << true << QByteArray("[::1") << false;
    // Once the view is served to the network, the machine may be reached under names not known
    // beforehand, so a name is accepted.
    QTest::newRow("served to the network") << false << QByteArray("bridge-pc:8080") << true;
}

void tst_ServeViewOptions::hostNames()
{
    QFETCH(bool, loopbackOnly);
    QFETCH(QByteArray, host);
    QFETCH(bool, allowed);
    ViewAccess access;
    access.setLoopbackOnly(loopbackOnly);
    QCOMPARE(access.allowsHost(host), allowed);
}

void tst_ServeViewOptions::constantTimeComparison_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << QByteArray("abc") << QByteArray("abc") << true;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("first byte") << QByteArray("xbc") << QByteArray("abc") << false;
    QTest::newRow("last byte") << QByteArray("abx") << QByteArray("abc") << false;
    QTest::newRow("prefix") << QByteArray("ab") << QByteArray("abc") << false;
    QTest::newRow("empty against text") << QByteArray() << QByteArray("a") << false;
    // A length difference of 256 leaves the low byte of the sizes equal.
    QTest::newRow("lengths 256 apart") << QByteArray(256, 'a') << QByteArray(512, 'a') << false;
    // The explicit length keeps the zero byte in the array. Padding the shorter value with zeros
    // would make the two look equal.
    QTest::newRow("zero byte tail") << QByteArray("a\0", 2) << QByteArray("a") << false;
}

void tst_ServeViewOptions::constantTimeComparison()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(ViewAccess::equalInConstantTime(a, b), equal);
    // The swapped call matters for unequal lengths, where the shorter value is once the first
    // argument and once the second.
    QCOMPARE(ViewAccess::equalInConstantTime(b, a), equal);
}

void tst_ServeViewOptions::urlNamesTheAddress()
{
    QCOMPARE(ServeViewEndpoint::parse("8080")->url(8080), QStringLiteral("http://127.0.0.1:8080/"));
    // The brackets are not part of the parsed address, so url() has to put them back around an
    // IPv6 address to set the port apart.
    QCOMPARE(ServeViewEndpoint::parse("[::1]:81")->url(81), QStringLiteral("http://[::1]:81/"));
    QCOMPARE(
        ServeViewEndpoint::parse("10.77.0.1:82")->url(82), QStringLiteral("http://10.77.0.1:82/"));
}

QTEST_APPLESS_MAIN(tst_ServeViewOptions)
#include "tst_ServeViewOptions.moc"
