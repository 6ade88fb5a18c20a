#!/usr/bin/perl
# Damages a PNG file in place the way bad_data_run.sh names it, each chunk
# kept well framed with its CRC recomputed unless the CRC is the damage:
#   perl png_damage.pl <damage> <file>
# ihdr-crc, idat-crc: one bit of that chunk's CRC flipped; bit-depth-3: a
# bit depth no colour type allows; critical-chunk: an unknown critical
# chunk after the header; no-idat: every image data chunk removed;
# bad-deflate: a compressed block of the reserved type; empty-chunks: over
# 8 MiB of empty private chunks after the header; 1x1: a whole 1 x 1 RGB
# image in place of the file.
use strict;
use warnings;
my ($damage, $file) = @ARGV;
my @crc_table = map {
  my $c = $_;
  $c = ($c & 1) ? (0xedb88320 ^ ($c >> 1)) : ($c >> 1) for 1 .. 8;
  $c;
} 0 .. 255;
sub crc32 {
  my $c = 0xffffffff;
  $c = $crc_table[($c ^ $_) & 0xff] ^ ($c >> 8) for unpack('C*', $_[0]);
  return $c ^ 0xffffffff;
}
sub chunk { my ($type, $data) = @_; pack('N', length $data) . $type . $data . pack('N', crc32($type . $data)) }
sub adler32 {
  my ($a, $b) = (1, 0);
  for (unpack('C*', $_[0])) { $a = ($a + $_) % 65521; $b = ($b + $a) % 65521; }
  return ($b << 16) | $a;
}

open(my $in, '<:raw', $file) or die "$file: $!";
my $png = do { local $/; <$in> };
close $in;
my $signature = substr($png, 0, 8);
my @chunks;  # [type, data, crc]
for (my $pos = 8; $pos + 12 <= length $png;) {
  my $length = unpack('N', substr($png, $pos, 4));
  push @chunks, [substr($png, $pos + 4, 4), substr($png, $pos + 8, $length), substr($png, $pos + 8 + $length, 4)];
  $pos += 12 + $length;
}
my ($idat) = grep { $_->[0] eq 'IDAT' } @chunks;
my $fix = sub { $_[0][2] = pack('N', crc32($_[0][0] . $_[0][1])) };

if ($damage eq 'ihdr-crc') {
  $chunks[0][2] ^= "\0\0\0\1";
} elsif ($damage eq 'idat-crc') {
  $idat->[2] ^= "\0\0\0\1";
} elsif ($damage eq 'bit-depth-3') {
  substr($chunks[0][1], 8, 1) = chr(3);
  $fix->($chunks[0]);
} elsif ($damage eq 'critical-chunk') {
  splice(@chunks, 1, 0, ['XYZW', "data", '']);
  $fix->($chunks[1]);
} elsif ($damage eq 'no-idat') {
  @chunks = grep { $_->[0] ne 'IDAT' } @chunks;
} elsif ($damage eq 'bad-deflate') {
  # After the two-byte zlib header: a block of the reserved type 3.
  substr($idat->[1], 2, 1) = chr(0xff);
  $fix->($idat);
} elsif ($damage eq 'empty-chunks') {
  # Over 8 MiB of empty private chunks between the header and the image.
  splice(@chunks, 1, 0, (['zzZz', '', pack('N', crc32('zzZz'))]) x 800000);
} elsif ($damage eq '1x1') {
  # A 1 x 1 RGB image: filter byte and one pixel, in a stored deflate block.
  my $raw = "\0\x80\x80\x80";
  my $z = "\x78\x01\x01" . pack('v', length $raw) . pack('v', 0xffff ^ length $raw) . $raw . pack('N', adler32($raw));
  @chunks = (['IHDR', pack('NNCCCCC', 1, 1, 8, 2, 0, 0, 0), ''], ['IDAT', $z, ''], ['IEND', '', '']);
  $fix->($_) for @chunks;
} else {
  die "unknown damage $damage\n";
}
open(my $out, '>:raw', $file) or die "$file: $!";
print $out $signature, map { pack('N', length $_->[1]) . $_->[0] . $_->[1] . $_->[2] } @chunks;
close $out;
