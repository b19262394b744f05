// The per-name flow norms of one kind (criteria or subjects) as a Qt table model over the
// window state's map of texts: one row per name in table order, the name, then its flow norm
// as typed. A view draws only the rows it shows, so a table of ten thousand names costs no
// more widgets than one of ten.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QAbstractTableModel>

namespace morvane {

class FlowNormsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int name_column = 0;
    static constexpr int norm_column = 1;

    // Edits go to `texts`, which must outlive the model.
    explicit FlowNormsModel(std::map<std::string, std::string>& texts, QObject* parent = nullptr);

    // Shows `names`, in their order; a name without a text gets an empty one, so that the run
    // sees every name of the window.
    void bind(std::vector<std::string> names);

    const std::vector<std::string>& names() const { return names_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The name; the norm's text, or the hint "none" in the placeholder colour when it is empty
    // (the editor starts from the text itself).
    QVariant data(const QModelIndex& index, int role) const override;
    // Writes the typed text of a norm into the map at once.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const std::string& text_of(int row) const;

    std::map<std::string, std::string>& texts_;
    std::vector<std::string> names_;
};

}  // namespace morvane
