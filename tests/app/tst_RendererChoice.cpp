/*
 * Table-driven checks of how a requested renderer and an OpenGL probe become a choice, a log line
 * and a scene graph setting. Each _data slot builds rows that Qt Test feeds one at a time to the
 * slot of the same name, which fetches the values by column name. Parsing, deciding and logging
 * are checked through their return values, while the last test changes process-wide Qt Quick
 * state, so its rows depend on their order.
 */
#include "app/RendererChoice.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using RendererChoice::GlProbe;
using RendererChoice::Renderer;
using RendererChoice::Request;
// Lets Request and Renderer be table columns: addColumn and QFETCH find a column's type through
// Qt's meta-type system.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Renderer)

class tst_RendererChoice : public QObject {
    Q_OBJECT
private slots:
    void requestText_data();
    void requestText();
    void decide_data();
    void decide();
    void logLineNamesChoiceAndReason_data();
    void logLineNamesChoiceAndReason();
    void applySetsTheSceneGraphBackend_data();
    void applySetsTheSceneGraphBackend();
};

void tst_RendererChoice::requestText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Request>("request");
    QTest::newRow("auto") << "auto" << true << Request::Auto;
    QTest::newRow("software") << "software" << true << Request::Software;
    QTest::newRow("opengl") << "opengl" << true << Request::OpenGl;
    // Letter case and surrounding blanks are forgiven, but shortened words are not: "gl" below is
    // refused.
    QTest::newRow("upper case") << "OpenGL" << true << Request::OpenGl;
    QTest::newRow("blanks") << " software " << true << Request::Software;
    // From here on Request::Auto only fills the column; requestText does not compare it when valid
    // is false.
    QTest::newRow("empty") << "" << false << Request::Auto;
    QTest::newRow("vulkan") << "vulkan" << false << Request::Auto;
    QTest::newRow("gl") << "gl" << false << Request::Auto;
}

void tst_RendererChoice::requestText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(Request, request);
    // The result is an optional. A failed QCOMPARE returns from the slot, so the dereference below
    // is reached only when a value is present.
    const auto parsed = RendererChoice::requestFromText(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, request);
}

// Every request against every kind of OpenGL a machine can report.
void tst_RendererChoice::decide_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("glAvailable");
    QTest::addColumn<QString>("glRenderer");
    QTest::addColumn<Renderer>("renderer");

    // One probe result and what it should lead to: hardware is not passed to decide, it only
    // selects the renderer expected for an auto request.
    struct Gl {
        const char *name;
        bool available;
        const char *renderer;
        bool hardware;
    };
    // The AMD string also contains "LLVM", so matching on that word alone would wrongly send a
    // hardware driver to software. An available OpenGL with an empty renderer string counts as
    // software, and virgl counts as hardware.
    const Gl kinds[] = {
        { "no OpenGL", false, "", false },
        { "llvmpipe", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false },
        { "softpipe", true, "softpipe", false },
        { "swrast", true, "Mesa DRI swrast", false },
        { "upper-case llvmpipe", true, "LLVMPIPE", false },
        { "empty renderer string", true, "", false },
        { "Intel", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true },
        { "AMD", true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", true },
        { "NVIDIA", true, "NVIDIA GeForce GTX 1650/PCIe/SSE2", true },
        { "virgl", true, "virgl (Intel(R) Iris(R) Xe Graphics)", true },
    };
    // Ten kinds times three requests give 30 rows, each named after its request and kind.
    for (const Gl &gl : kinds) {
        QTest::addRow("auto, %s", gl.name)
            << Request::Auto << gl.available << QString::fromLatin1(gl.renderer)
            << (gl.hardware ? Renderer::OpenGl : Renderer::Software);
        QTest::addRow("software, %s", gl.name)
            << Request::Software << gl.available << QString::fromLatin1(gl.renderer)
            << Renderer::Software;
        // A forced request wins over the probe, so OpenGl is expected even for the kind with no
        // OpenGL at all.
        QTest::addRow("opengl, %s", gl.name)
            << Request::OpenGl << gl.available << QString::fromLatin1(gl.renderer)
            << Renderer::OpenGl;
    }
}

void tst_RendererChoice::decide()
{
    QFETCH(Request, request);
    QFETCH(bool, glAvailable);
    QFETCH(QString, glRenderer);
    QFETCH(Renderer, renderer);
    QCOMPARE(RendererChoice::decide(request, GlProbe { glAvailable, glRenderer }), renderer);
}

void tst_RendererChoice::logLineNamesChoiceAndReason_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("glAvailable");
    QTest::addColumn<QString>("glRenderer");
    QTest::addColumn<QString>("expected");
    // The whole line is compared, including the full-width colon and brackets, so a change in the
    // wording of the log must be made here as well.
    QTest::newRow("auto on llvmpipe")
        << Request::Auto << true << "llvmpipe (LLVM 15)"
        << QStringLiteral("渲染器：software（auto, OpenGL renderer \"llvmpipe (LLVM 15)\"）");
    QTest::newRow("auto without OpenGL")
        << Request::Auto << false << "" << QStringLiteral("渲染器：software（auto, no OpenGL）");
    QTest::newRow("auto on hardware")
        << Request::Auto << true << "NVIDIA GeForce"
        << QStringLiteral("渲染器：opengl（auto, OpenGL renderer \"NVIDIA GeForce\"）");
    // A forced request gives the command-line option as its reason; the probe, though it reports
    // no OpenGL, is left out of the line.
    QTest::newRow("forced opengl")
        << Request::OpenGl << false << "" << QStringLiteral("渲染器：opengl（--renderer opengl）");
}

void tst_RendererChoice::logLineNamesChoiceAndReason()
{
    QFETCH(Request, request);
    QFETCH(bool, glAvailable);
    QFETCH(QString, glRenderer);
    QFETCH(QString, expected);
    const GlProbe probe { glAvailable, glRenderer };
    // The renderer comes from decide rather than from the table, so a wrong decision fails this
    // test too.
    QCOMPARE(
        RendererChoice::logLine(request, probe, RendererChoice::decide(request, probe)), expected);
}

void tst_RendererChoice::applySetsTheSceneGraphBackend_data()
{
    QTest::addColumn<Renderer>("renderer");
    QTest::addColumn<QString>("backend");
    // OpenGL first: the start-up sets one of them once, before any window,
    // and the software backend, once chosen, stays for the process.
    QTest::newRow("opengl") << Renderer::OpenGl << QString();
    QTest::newRow("software") << Renderer::Software << QStringLiteral("software");
}

void tst_RendererChoice::applySetsTheSceneGraphBackend()
{
    QFETCH(Renderer, renderer);
    QFETCH(QString, backend);
    RendererChoice::apply(renderer);
    QCOMPARE(QQuickWindow::sceneGraphBackend(), backend);
    // An empty backend name does not say which graphics API is in use, so the OpenGL row checks
    // that as well. The casts to int let a failure print the numbers.
    if (renderer == Renderer::OpenGl)
        QCOMPARE(int(QQuickWindow::graphicsApi()), int(QSGRendererInterface::OpenGL));
}

QTEST_GUILESS_MAIN(tst_RendererChoice)
#include "tst_RendererChoice.moc"
