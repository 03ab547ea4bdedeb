#pragma once

#include <QString>

#include <optional>

// How the scene is drawn, decided once at start before the first window
// exists. Mesa's software rasterisers make OpenGL far dearer than Qt Quick's
// own software scene graph, so "auto" takes OpenGL only from real hardware.
namespace RendererChoice {

enum class Request { Auto, Software, OpenGl };
enum class Renderer { Software, OpenGl };

// What an offscreen OpenGL context reported; no context means no OpenGL.
struct GlProbe {
    bool available = false;
    QString renderer; // GL_RENDERER
};

// "auto", "software" or "opengl" (letter case ignored).
std::optional<Request> requestFromText(const QString &text);
QString rendererName(Renderer renderer);

// llvmpipe, softpipe and swrast are Mesa's rasterisers on the CPU.
bool isSoftwareRasteriser(const QString &glRenderer);

Renderer decide(Request request, const GlProbe &probe);

// Creates an offscreen OpenGL context and reads its renderer string; needs
// the application object. Only "auto" needs it.
GlProbe probeOpenGl();

// The one log line naming the choice and why.
QString logLine(Request request, const GlProbe &probe, Renderer renderer);

// Sets the scene graph's backend for every window created after it.
void apply(Renderer renderer);

// At start, before the first window: probes OpenGL when the request is
// "auto", decides, applies and logs the choice.
Renderer chooseAtStart(Request request);

} // namespace RendererChoice
