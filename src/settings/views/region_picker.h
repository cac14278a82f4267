#pragma once

#include <QString>
#include <QWidget>

class QComboBox;

namespace hc {

class RegionData;
struct Region;

// Province, city and county side by side, each searchable by typing. Lists fill once the region
// table has loaded; a level opens only when the one before it is chosen.
class RegionPicker : public QWidget {
    Q_OBJECT
public:
    explicit RegionPicker(RegionData& regions, QWidget* parent = nullptr);

    // The names to show; a name the table does not know is kept as given.
    void setValue(const QString& province, const QString& city, const QString& district);
    QString province() const { return m_province; }
    QString city() const { return m_city; }
    QString district() const { return m_district; }

    QComboBox* provinceBox() const { return m_provinceBox; }
    QComboBox* cityBox() const { return m_cityBox; }
    QComboBox* districtBox() const { return m_districtBox; }

Q_SIGNALS:
    // The doctor chose something; levels below the chosen one are empty.
    void changed(const QString& province, const QString& city, const QString& district);

protected:
    // Searches already while an input method is still composing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Level { Province, City, District };

    void refill();
    void fillBox(QComboBox* box, const QList<Region>& regions, const QString& chosen);
    void choose(Level level, const QString& name);
    // Typing that ends without naming an entry falls back to what was chosen.
    void settleTyping(Level level);
    QComboBox* boxOf(Level level) const;
    QString chosenAt(Level level) const;

    RegionData& m_regions;
    QComboBox* m_provinceBox;
    QComboBox* m_cityBox;
    QComboBox* m_districtBox;
    QString m_province;
    QString m_city;
    QString m_district;
};

} // namespace hc
