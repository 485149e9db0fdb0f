// The music port as a sequencer control: commands, a Tag and completion reports over a MidiPlayer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/midi_player.h"
#include "audio/poster.h"
#include "ports.h"

namespace kvz {

// Reports are raised for exactly three things, each posted as its own later event: an "Open" (absorbed
// by the Tag "start"), a "Pause" (the stop, absorbed by "close"), and a song that plays to its end while
// the Tag is empty (rewound and played again).
class SequencerControl final : public Music {
 public:
  enum class Command { Open, Play, Pause, Close };

  // `player` must outlive the control; `post` queues the completion reports on the window's thread.
  SequencerControl(MidiPlayer& player, Poster post);
  ~SequencerControl() override;
  SequencerControl(const SequencerControl&) = delete;
  SequencerControl& operator=(const SequencerControl&) = delete;

  void StartMusic(const std::string& path) override;
  void StopMusic() override;

  // The completion event: absorbs the report when the Tag is set, otherwise plays on, from the start
  // when the song stands at its end.
  void Done();

  // Carries a command out at once.
  void Send(Command command);

  const std::string& Tag() const { return tag_; }
  const std::string& FileName() const { return file_name_; }

 private:
  void Report();

  MidiPlayer& player_;
  Poster post_;
  std::string file_name_;
  std::string tag_ = "start";
  std::optional<std::int32_t> from_;
  bool open_ = false;
  // Queued reports hold this weakly, so one that arrives after the control is gone does nothing.
  std::shared_ptr<SequencerControl*> self_;
};

}  // namespace kvz
