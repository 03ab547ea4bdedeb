/*
 * Instantiates the component in the given context, logging its error list at debug level either
 * way and again, one error per line, at critical level when no object results.
 */
#include "SceneLoader.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlError>

namespace SceneLoader {

QObject *createRoot(QQmlComponent &component, QQmlContext *context)
{
    QObject *root = component.create(context);
    qDebug() << component.errors();
    if (root)
        return root;
    qCritical().noquote() << "主界面加载失败，程序退出：" << component.url().toString();
    const QList<QQmlError> errors = component.errors();
    for (const QQmlError &error : errors)
        qCritical().noquote() << error.toString();
    return nullptr;
}

} // namespace SceneLoader
