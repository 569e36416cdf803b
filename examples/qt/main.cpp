// Plays a media file in a Qt window and quits at its end:
//   qt_example FILE
#include <QApplication>

#include <mediasuite/qt_player_widget.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  TPlayerWidget video;
  video.setWindowTitle("mediasuite Qt example");
  video.resize(640, 360);
  video.show();
  auto quit = [&](int status) {
    QMetaObject::invokeMethod(&app, [&app, status] { app.exit(status); }, Qt::QueuedConnection);
  };
  video.Player().SetEndAction(eaStop);
  video.Player().OnState = [&](TFFBasePlayer*, TPlayState state) {
    if (state == psStop) quit(0);
  };
  video.Player().OnOpenFailed = [&](TFFBasePlayer*) { quit(1); };
  if (!video.Open(argv[1])) {
    qWarning("%s", video.LastErrorMessage().c_str());
    return 1;
  }
  return app.exec();
}
