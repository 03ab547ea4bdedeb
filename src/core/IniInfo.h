#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

// The user settings kept between runs in two INI files: the last range,
// brightness and gamma sent to the sonar ("advanceConfig.ini") and the display
// values ("positionConfig.ini"), in the folder setDirectory names (the
// working directory unless the start-up chose the user's config folder).
// Loading at construction is silent unless a file had to be kept aside
// (setAsideFiles); every setter that changes a value writes it to its file at
// once (never through a symbolic link) and notifies, and a file that cannot be
// written is reported once. Used from the GUI thread only.
class IniInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sectorFontColor READ sectorFontColor WRITE setSectorFontColor
               NOTIFY sectorFontColorChanged)
    Q_PROPERTY(QString sectorLineColor READ sectorLineColor WRITE setSectorLineColor
               NOTIFY sectorLineColorChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight
               NOTIFY windowHeightChanged)
    Q_PROPERTY(QString exSectorColor READ exSectorColor WRITE setExSectorColor
               NOTIFY exSectorColorChanged)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double gamma READ gamma WRITE setGamma NOTIFY gammaChanged)
    Q_PROPERTY(double curDist READ curDist WRITE setCurDist NOTIFY curDistChanged)
    Q_PROPERTY(int colorTable READ colorTable WRITE setColorTable NOTIFY colorTableChanged)

public:
    static constexpr double kDefaultWindowWidth = 1024.0;
    static constexpr double kDefaultWindowHeight = 768.0;
    static constexpr const char *kDefaultExSectorColor = "#001d41";
    static constexpr const char *kDefaultSectorFontColor = "darkgrey";
    static constexpr const char *kDefaultSectorLineColor = "#7f7f7f";

    explicit IniInfo(QObject *parent = nullptr);

    // The folder of the two files for every IniInfo made afterwards; empty
    // for the working directory.
    static void setDirectory(const QString &directory);
    static QString directory();
    static QStringList fileNames();

    // The files that were not read at construction (damaged, oversized or
    // a symbolic link), each as "<file> -> <where it was kept>": their
    // values are the defaults for this run.
    QStringList setAsideFiles() const { return m_setAside; }

    QString sectorFontColor() const { return m_sectorFontColor; }
    QString sectorLineColor() const { return m_sectorLineColor; }
    double windowWidth() const { return m_windowWidth; }
    double windowHeight() const { return m_windowHeight; }
    QString exSectorColor() const { return m_exSectorColor; }
    int brightness() const { return m_brightness; }
    double gamma() const { return m_gamma; }
    double curDist() const { return m_curDist; }
    int colorTable() const { return m_colorTable; }

    void setSectorFontColor(const QString &value);
    void setSectorLineColor(const QString &value);
    void setWindowWidth(double value);
    void setWindowHeight(double value);
    void setExSectorColor(const QString &value);
    void setBrightness(int value);
    void setGamma(double value);
    void setCurDist(double value);
    void setColorTable(int value);

public slots:
    // Back to the default window size and sector colours; the sonar values
    // and the colour table stay.
    void f_reSetting();

signals:
    void sectorFontColorChanged();
    void sectorLineColorChanged();
    void windowWidthChanged();
    void windowHeightChanged();
    void exSectorColorChanged();
    void brightnessChanged();
    void gammaChanged();
    void curDistChanged();
    void colorTableChanged();
    // A changed value could not be written to this file; it holds for this run only.
    void sigNotSaved(QString fileName);

private:
    // The file's path, after a file that must not be read was kept aside.
    static QString checked(const QString &path, QStringList *setAside);
    void load();
    void write(QSettings &file, const QString &key, const QVariant &value);

    // Filled while the two stores below are made, so declared before them.
    QStringList m_setAside;
    // Open for the object's whole life; released (and flushed) with it.
    QSettings m_advanceConfig;
    QSettings m_positionConfig;

    QString m_sectorFontColor{QLatin1String(kDefaultSectorFontColor)};
    QString m_sectorLineColor{QLatin1String(kDefaultSectorLineColor)};
    double m_windowWidth = kDefaultWindowWidth;
    double m_windowHeight = kDefaultWindowHeight;
    QString m_exSectorColor{QLatin1String(kDefaultExSectorColor)};
    int m_brightness = 0;
    double m_gamma = 0.0;
    double m_curDist = 0.0;
    int m_colorTable = 1;
    bool m_notSavedReported = false;
};
