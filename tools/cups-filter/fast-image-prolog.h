// PostScript that the filter runs before a document when gs hands images to
// the driver with their own pixels (FastImage). In that path gs passes an
// image's samples without applying its Decode array, so an image whose
// Decode inverts its samples ([1 0] for every component) would print as a
// negative. The prolog gives such an
// image inverted samples and the plain [0 1] Decode instead: the same
// picture, which every path of gs draws right. Only the dictionary form of
// image carries a Decode array; masks, images with several data sources and
// indexed images (where [1 0] is no inversion) are left alone.
//
// Shared by the filter and its tests; kept to one line per definition.
#ifndef TELV_TOOLS_CUPS_FILTER_FAST_IMAGE_PROLOG_H
#define TELV_TOOLS_CUPS_FILTER_FAST_IMAGE_PROLOG_H

namespace telv::filter {

inline constexpr const char *kFastImageProlog =
    "userdict /TelvImage known not {\n"
    // The image operator, kept once even if the prolog runs twice.
    "userdict /TelvImage systemdict /image get put\n"
    // string -> a copy with every byte inverted
    "userdict /TelvInvert { dup length string copy 0 1 2 index length 1 sub { 2 copy get 255 xor 2 "
    "index 3 1 roll put } for } bind put\n"
    // Decode array -> whether it is [1 0] for every component
    "userdict /TelvOneZero { userdict /TelvD 3 -1 roll put TelvD length 0 gt TelvD length 2 mod 0 "
    "eq and 0 2 TelvD length 1 sub { dup TelvD exch get 1 eq exch 1 add TelvD exch get 0 eq and "
    "and } for } bind put\n"
    // DataSource -> one that delivers the same data inverted
    "userdict /TelvSource { dup type /stringtype eq { TelvInvert } { dup type /filetype eq { [ "
    "exch 4096 string /readstring load /pop load /TelvInvert cvx ] cvx } { [ exch /exec load "
    "/TelvInvert cvx ] cvx } ifelse } ifelse } bind put\n"
    // image dictionary -> the same image with inverted samples, or itself
    "userdict /TelvDecode { dup /ImageMask known { dup /ImageMask get } { false } ifelse 1 index "
    "/MultipleDataSources known { 1 index /MultipleDataSources get } { false } ifelse or "
    "currentcolorspace 0 get /Indexed eq or 1 index /Decode known not or 1 index /DataSource known "
    "not or { } { dup /Decode get TelvOneZero { dup length dict copy dup /Decode [ 2 index /Decode "
    "get length 2 idiv { 0 1 } repeat ] put dup /DataSource 2 copy get TelvSource put } if } "
    "ifelse } bind put\n"
    // image: dictionaries pass TelvDecode first
    "userdict /image { dup type /dicttype eq { TelvDecode } if TelvImage } bind put\n"
    "} if\n";

}  // namespace telv::filter

#endif
