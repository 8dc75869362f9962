// The decoder of each accepted format, behind image::decode. Each checks the
// size its header claims against `max_pixels` before it takes pixel memory,
// and words every failure "undecodable image: …" or as too_large().
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "image/codec.h"

namespace jorvabel::image {

// "image of W x H pixels exceeds the decoding limit".
std::string too_large(std::uint64_t width, std::uint64_t height);

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
std::expected<Image, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);
std::expected<Image, std::string> decode_tiff(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels);

}  // namespace jorvabel::image
