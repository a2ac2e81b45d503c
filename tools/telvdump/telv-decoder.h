/*
 * Internal: the TELV stream decoder, shared by its two source files
 * (telv-decoder.cpp: the command loop, control sequences and images;
 * telv-commands.cpp: the table of vector commands and their handlers).
 */
#ifndef TELV_TOOLS_TELVDUMP_TELV_DECODER_H
#define TELV_TOOLS_TELVDUMP_TELV_DECODER_H

#include <string>
#include <vector>

#include "tools/telvdump/telvdump.h"

namespace telvdump {

class TelvDecoder;

// A vector command that has been read up to and including its RS.
struct VectorCommand {
  size_t offset = 0;  // first byte of the name
  size_t end = 0;     // offset after the RS
  std::vector<int32_t> params;
  std::vector<size_t> param_offsets;
};

// One row of the vector command table: the command name bytes, the token
// printed for it, the parameter count range (-1: no upper limit) and the
// handler that checks the parameters and formats them. A handler returns
// false after calling fail().
struct VectorRule {
  const char *name;
  const char *token;
  int min_params;
  int max_params;
  bool (TelvDecoder::*handler)(const VectorRule &rule, const VectorCommand &cmd, std::string &out);
  bool setup_only;  // belongs to the device set-up group
  int lo, hi;       // allowed range of every parameter; unchecked when lo > hi
};

// The table, ending with a row whose name is nullptr.
extern const VectorRule kVectorCommands[];

class TelvDecoder {
 public:
  TelvDecoder(const uint8_t *data, size_t size, const LineSink &sink, const CommandSink &commands);
  TelvResult run();

  // Vector command handlers (telv-commands.cpp).
  bool h_plain(const VectorRule &, const VectorCommand &, std::string &);
  bool h_register(const VectorRule &, const VectorCommand &, std::string &);
  bool h_segment(const VectorRule &, const VectorCommand &, std::string &);
  bool h_clip_mode(const VectorRule &, const VectorCommand &, std::string &);
  bool h_color(const VectorRule &, const VectorCommand &, std::string &);
  bool h_image_header(const VectorRule &, const VectorCommand &, std::string &);
  bool h_image_data(const VectorRule &, const VectorCommand &, std::string &);
  bool h_value(const VectorRule &, const VectorCommand &, std::string &);
  bool h_line_width(const VectorRule &, const VectorCommand &, std::string &);
  bool h_line_style(const VectorRule &, const VectorCommand &, std::string &);
  bool h_dash(const VectorRule &, const VectorCommand &, std::string &);
  bool h_pattern(const VectorRule &, const VectorCommand &, std::string &);
  bool h_brush(const VectorRule &, const VectorCommand &, std::string &);
  bool h_orientation(const VectorRule &, const VectorCommand &, std::string &);
  bool h_unit(const VectorRule &, const VectorCommand &, std::string &);
  bool h_origin(const VectorRule &, const VectorCommand &, std::string &);
  bool h_job_end_part(const VectorRule &, const VectorCommand &, std::string &);

 private:
  bool step();
  bool escape();
  bool control_string();
  bool control_sequence();
  bool vector();
  bool read_vector(const VectorRule &rule, VectorCommand &cmd);
  bool band_data(ImageInfo &image, size_t at, size_t n, bool last, size_t *expanded);
  bool block_data(ImageInfo &image, size_t at, size_t n);
  void count_pixels(ImageInfo &image, const uint8_t *pixels, size_t n);
  bool emit(size_t offset, const std::string &token, const std::string &args);
  bool fail(size_t offset, const std::string &message);
  SetupInfo *setup_field(size_t offset, const char *what);

  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
  const LineSink &sink_;
  const CommandSink &commands_;
  // What the command being decoded hands to commands_ besides its token.
  std::vector<int32_t> event_params_;
  const uint8_t *event_data_ = nullptr;
  size_t event_size_ = 0;
  std::vector<uint8_t> band_rows_;  // expansion of the last PackBits band
  TelvResult result_;
  bool in_setup_ = false;
  int image_ = -1;        // index of the image that data may follow, or -1
  int job_end_step_ = 0;  // 1 after "%", 2 after "}p"
  bool last_was_job_end_ = false;
  size_t data_end_ = 0;  // end of the trailing data of the last vector command
};

}  // namespace telvdump

#endif
