#pragma once

#include "sharing/ServeViewOptions.h"

#include <QObject>
#include <QPointer>

#include <memory>

class InformationCenter;
class Processing;
class ViewService;

// Starts and stops the live-view service for the start options and the
// developer's display switch, and feeds it the pictures the window shows.
// Published to the scene as "c_viewSharing"; the scene can only switch it.
class ViewSharingControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool serving READ serving NOTIFY servingChanged)
    Q_PROPERTY(QString url READ url NOTIFY servingChanged)
    Q_PROPERTY(int watchers READ watchers NOTIFY watchersChanged)
public:
    explicit ViewSharingControl(const ServeViewOptions &options, QObject *parent = nullptr);
    ~ViewSharingControl() override;

    // Once the workers exist: the frames come from processing, the facts from the hub.
    void attach(Processing *processing, InformationCenter *hub);

    bool serving() const;
    QString url() const;
    int watchers() const;
    ViewService *service() const { return m_service.get(); }

    Q_INVOKABLE bool setServing(bool on);

signals:
    void servingChanged();
    void watchersChanged();

private:
    ServeViewOptions m_options;
    QPointer<InformationCenter> m_hub;
    std::unique_ptr<ViewService> m_service;
};
