#pragma once
// The splash picture shown while the windows are built.
#include <QSplashScreen>

namespace qm {

class TflashFrm : public QSplashScreen {
    Q_OBJECT
public:
    TflashFrm();
};

} // namespace qm
