#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <mutex>

class QChart;
class QLabel;
class QLineEdit;
class QLineSeries;
class QValueAxis;

// The demodulation chart window: the strength of the chosen channel over
// the rows, its phase (I/Q frames) and the strength of every channel in the
// chosen row, each in a line chart whose axes the user can set in a row of
// range inputs ("min,max" or "min,max,ticks"). A top-level window of its
// own; closing it only hides it.
class DemodulationCurve : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAxisCount = 6;

    explicit DemodulationCurve(QWidget *parent = nullptr);
    ~DemodulationCurve() override;

    // Axes in the order of the inputs: strength X, Y; phase X, Y; channel X, Y.
    QValueAxis *axis(int index) const { return m_axes.at(std::size_t(index)); }
    QLineEdit *rangeInput(int index) const { return m_inputs.at(std::size_t(index)); }
    QLineSeries *series(int index) const { return m_series.at(std::size_t(index)); }
    // Why the last inputs were refused (each refused axis with the limits), or empty.
    QString refusalText() const;

    // Where the window opens on `screen`: its usual place, moved beside
    // `avoid` (the settings panel with the switch that closes it) when it
    // would cover it. An empty `avoid` or `screen` leaves the usual place.
    static QRect placement(const QRect &avoid, const QRect &screen);

public slots:
    // Applies the six range inputs to their axes; an input that does not
    // make a usable range leaves its axis as it is.
    void getCurveRange();
    // Replaces the three curves whole.
    void fUpdateCurves(
        QList<QPointF> a_strengthData, QList<QPointF> a_phaseData, QList<QPointF> a_contrastData);

private:
    std::array<QChart *, 3> m_charts {};
    std::array<QLineSeries *, 3> m_series {};
    std::array<QValueAxis *, kAxisCount> m_axes {};
    std::array<QLineEdit *, kAxisCount> m_inputs {};
    std::array<QString, kAxisCount> m_rangeTexts;
    QLabel *m_refusal = nullptr;

    std::mutex m_mutex; // guards the lists and the series update
    QList<QPointF> m_strength;
    QList<QPointF> m_phase;
    QList<QPointF> m_contrast;
};
