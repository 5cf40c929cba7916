// The pilgrimage menu's hotel form: name, distance from the Haram, location,
// rating and up to twelve pictures, filled from right to left. It stores
// nothing yet.
#pragma once

#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TUm_AddHotel : public vui::Form {
    Q_OBJECT
public:
    explicit TUm_AddHotel(QWidget* parent = nullptr);
    ~TUm_AddHotel() override;

    QLineEdit* edt2;  // hotel name
    QLineEdit* edt1;  // distance from the Haram
    QComboBox* cbbLocation;  // "مكة", "المدينة"
    QComboBox* cbbRating;    // "5" .. "1"
    QLabel* img[12];         // frames 1..12, first row first
    QString ximg[4];         // the files of frames 1..4

    // Frames 1 to 4 (index 0 to 3) take a picture file, in order.
    void imgClick(int frame);
    void img1Click() { imgClick(0); }
    void img2Click() { imgClick(1); }
    void img3Click() { imgClick(2); }
    void img4Click() { imgClick(3); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TUm_AddHotel> Um_AddHotel;
