// A titled section whose body folds away under its header button.
#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace pellora {

class CollapsibleSection : public QWidget {
    Q_OBJECT
  public:
    CollapsibleSection(const QString& title, bool open, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    bool isOpen() const;
    // Where the section's content goes.
    QVBoxLayout* body() const { return body_; }
    QToolButton* header() const { return header_; }

  private:
    QToolButton* header_;
    QWidget* content_;
    QVBoxLayout* body_;
};

}  // namespace pellora
