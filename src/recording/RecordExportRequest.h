#pragma once

#include "ExportQueue.h"
#include "RecordExport.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

// One export the operator asked for in the window: the record files picked
// in the file dialog, each converted as the whole recording it belongs to
// (RecordExport), one after the other on the export queue's worker.
class RecordExportRequest {
    Q_DECLARE_TR_FUNCTIONS(RecordExportRequest)
public:
    struct Summary {
        QStringList outputs; // the files written
        qint64 frames = 0; // pings, video frames or images written in all
        QStringList failures; // what failed, one line each
        bool cancelled = false;
        bool fellBack = false; // a video written in the fallback codec
    };
    // Called on the worker: a line for the footer.
    using Tip = std::function<void(const QString &text)>;

    // The first files of the recordings `picked` (file URLs or paths) belong
    // to, each once, in the order picked; a tip for every continuation file
    // picked, saying from where its recording is exported.
    static QStringList recordings(const QStringList &picked, QStringList *tips);

    // Converts every recording into `format`, reporting the bytes of all of
    // them to `progress`; stops between frames when `running` turns false.
    static Summary run(RecordExport::Format format, const QStringList &recordings,
        const RecordExport::Options &options, const ExportQueue::Progress &progress,
        const std::atomic_bool &running, const Tip &tip);

    // Where a recording's files are cut or stop being followed.
    static QString noteTip(const RecordSeriesNote &note);
    // "a.evd, b.evd" with the frame count, for the end tip.
    static QString outputsText(const Summary &summary);
};
