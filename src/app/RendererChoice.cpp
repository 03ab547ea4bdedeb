/*
 * Turns the start option's text into a request, settles it to one of two scene graph backends and
 * hands that to Qt Quick. The decision depends only on the request and a probe result, so the
 * OpenGL work stays in probeOpenGl and the global change in apply. chooseAtStart runs the steps in
 * order: probe if needed, decide, apply, log.
 */
#include "RendererChoice.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace RendererChoice {

std::optional<Request> requestFromText(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("auto"))
        return Request::Auto;
    if (word == QLatin1String("software"))
        return Request::Software;
    if (word == QLatin1String("opengl"))
        return Request::OpenGl;
    // Empty or unknown text gives no request rather than a default; main then exits with code 2.
    return std::nullopt;
}

QString rendererName(Renderer renderer)
{
    return renderer == Renderer::OpenGl ? QStringLiteral("opengl") : QStringLiteral("software");
}

bool isSoftwareRasteriser(const QString &glRenderer)
{
    for (const char *name : { "llvmpipe", "softpipe", "swrast" }) {
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Renderer decide(Request request, const GlProbe &probe)
{
    switch (request) {
    case Request::Software:
        return Renderer::Software;
    case Request::OpenGl:
        return Renderer::OpenGl;
    case Request::Auto:
        break;
    }
    // A context may exist and still give no name; an empty name counts as no usable OpenGL. A name
    // such as "llvmpipe (LLVM)" matches the list and gives Software too.
    if (!probe.available || probe.renderer.isEmpty() || isSoftwareRasteriser(probe.renderer))
        return Renderer::Software;
    return Renderer::OpenGl;
}

GlProbe probeOpenGl()
{
    GlProbe probe;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // On either failure the probe keeps its default, not available, which "auto" turns into
    // Software.
    if (!context.create() || !context.makeCurrent(&surface))
        return probe;
    // glGetString needs the current context and may return null; the text is copied before the
    // context is released.
    const auto *text
        = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    probe.available = true;
    probe.renderer = QString::fromLatin1(text ? text : "");
    context.doneCurrent();
    return probe;
}

QString logLine(Request request, const GlProbe &probe, Renderer renderer)
{
    QString why;
    if (request != Request::Auto)
        why = QStringLiteral("--renderer %1").arg(rendererName(renderer));
    else if (!probe.available)
        why = QStringLiteral("auto, no OpenGL");
    else
        why = QStringLiteral("auto, OpenGL renderer \"%1\"").arg(probe.renderer);
    return QStringLiteral("渲染器：%1（%2）").arg(rendererName(renderer), why);
}

void apply(Renderer renderer)
{
    QQuickWindow::setGraphicsApi(renderer == Renderer::OpenGl ? QSGRendererInterface::OpenGL
                                                              : QSGRendererInterface::Software);
}

Renderer chooseAtStart(Request request)
{
    // An explicit request leaves the probe at its defaults; decide and logLine test the request
    // first, so they never read it then.
    const GlProbe probe = request == Request::Auto ? probeOpenGl() : GlProbe {};
    const Renderer renderer = decide(request, probe);
    apply(renderer);
    qDebug().noquote() << logLine(request, probe, renderer);
    return renderer;
}

} // namespace RendererChoice
