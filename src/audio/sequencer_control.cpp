// The music port as a sequencer control.
#include "audio/sequencer_control.h"

#include <utility>

namespace kvz {

SequencerControl::SequencerControl(MidiPlayer& player, Poster post)
    : player_(player), post_(std::move(post)), self_(std::make_shared<SequencerControl*>(this)) {
  player_.SetEndHandler([this] { Report(); });
}

SequencerControl::~SequencerControl() { player_.SetEndHandler(nullptr); }

void SequencerControl::StartMusic(const std::string& path) {
  file_name_ = path;
  Send(Command::Open);
  // Set after the open: its report is still queued and must find the Tag set.
  tag_ = "start";
  Send(Command::Play);
}

void SequencerControl::StopMusic() {
  tag_ = "close";
  Send(Command::Pause);
  Send(Command::Close);
}

void SequencerControl::Done() {
  if (!tag_.empty()) {
    tag_.clear();
    return;
  }
  if (player_.Position() == player_.Length()) from_ = player_.Start();
  Send(Command::Play);
}

void SequencerControl::Send(Command command) {
  switch (command) {
    case Command::Open:
      // Reported whether or not the file opened, as a device reports a failed open too.
      open_ = player_.Open(file_name_);
      from_.reset();
      Report();
      break;
    case Command::Play:
      // A play with nothing open fails without a report, so a report never feeds itself.
      if (!open_) return;
      if (from_) {
        player_.Seek(*from_);
        from_.reset();
      }
      player_.Play();
      break;
    case Command::Pause:
      player_.Pause();
      Report();
      break;
    case Command::Close:
      player_.Close();
      open_ = false;
      from_.reset();
      break;
  }
}

void SequencerControl::Report() {
  if (!post_) return;
  post_([weak = std::weak_ptr<SequencerControl*>(self_)] {
    if (const auto self = weak.lock()) (*self)->Done();
  });
}

}  // namespace kvz
