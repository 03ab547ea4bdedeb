/*
 * Switches a view service on and off and passes finished pictures to it. m_service is set only
 * after a successful start and reset on switching off; without it the getters answer false, an
 * empty string or 0. attach connects the picture signal once, and its handler checks m_service for
 * each picture, so switching needs no reconnection.
 */
#include "ViewSharingControl.h"

#include "core/InformationCenter.h"
#include "datapath/Processing.h"
#include "sharing/ViewService.h"

#include <QCoreApplication>

ViewSharingControl::ViewSharingControl(const ServeViewOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
}

// Defined here, where ViewService is a complete type, as the unique_ptr needs to delete it.
ViewSharingControl::~ViewSharingControl() = default;

void ViewSharingControl::attach(Processing *processing, InformationCenter *hub)
{
    m_hub = hub;
    if (processing) {
        // The same finished picture the image item gets; a raster pixmap
        // hands over its image without copying the pixels.
        connect(processing, &Processing::sigUpdatePixmap, this, [this](const QPixmap &picture) {
            if (m_service)
                m_service->offerFrame(picture.toImage());
        });
    }
    // Comes after m_hub is set, so that the tip about the start, good or bad, reaches the hub.
    if (m_options.startNow)
        setServing(true);
}

bool ViewSharingControl::serving() const
{
    return m_service && m_service->isServing();
}

QString ViewSharingControl::url() const
{
    return m_service ? m_service->url() : QString();
}

int ViewSharingControl::watchers() const
{
    return m_service ? m_service->watcherCount() : 0;
}

bool ViewSharingControl::setServing(bool on)
{
    if (on == serving())
        return true;
    if (!on) {
        m_service.reset();
        emit servingChanged();
        emit watchersChanged();
        return true;
    }
    ViewService::Settings settings;
    settings.endpoint = m_options.endpoint;
    settings.token = m_options.token;
    // Held locally until it has started: a failed start destroys it on return and leaves m_service
    // as it was.
    auto service = std::make_unique<ViewService>(settings, m_hub.data());
    QString error;
    if (!service->start(&error)) {
        if (m_hub)
            emit m_hub->sigTipsCMD(
                QCoreApplication::translate("ViewSharingControl", "网页观看无法启动：%1")
                    .arg(error));
        // The value has not changed, but the signal makes bindings read serving again after the
        // refused switch.
        emit servingChanged();
        return false;
    }
    connect(service.get(), &ViewService::watcherCountChanged, this,
        &ViewSharingControl::watchersChanged);
    m_service = std::move(service);
    if (m_hub)
        emit m_hub->sigTipsCMD(QCoreApplication::translate("ViewSharingControl", "网页观看：%1")
                                   .arg(m_service->url()));
    emit servingChanged();
    return true;
}
