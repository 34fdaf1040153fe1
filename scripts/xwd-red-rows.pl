#!/usr/bin/perl
# Reads an XWD picture (the screen of Xvfb -fbdir) and prints the screen rows
# with the most pure red (255, 0, 0) pixels: "row count" lines, most first,
# at most five, and the total on the last line as "total N". The square waves
# of the main window's canvas are drawn in that red.
#   xwd-red-rows.pl Xvfb_screen0
use strict;
use warnings;

my $file = shift or die "usage: $0 XWD\n";
open(my $in, '<:raw', $file) or die "$file: $!\n";
local $/;
my $data = <$in>;
close $in;
my @h = unpack('N25', $data);
my ($header_size, $width, $height, $byte_order, $bpp, $bytes_per_line, $red_mask, $green_mask,
    $blue_mask, $ncolors) = @h[0, 4, 5, 7, 11, 12, 14, 15, 16, 19];
die "$file: $bpp bits per pixel, not 32\n" unless $bpp == 32;
my $start = $header_size + 12 * $ncolors;
my $format = $byte_order == 0 ? 'V' : 'N';
my %rows;
my $total = 0;
for my $y (0 .. $height - 1) {
    my @pixels = unpack("$format$width", substr($data, $start + $y * $bytes_per_line, 4 * $width));
    my $count = grep { ($_ & $red_mask) == $red_mask && ($_ & ($green_mask | $blue_mask)) == 0 } @pixels;
    next unless $count;
    $rows{$y} = $count;
    $total += $count;
}
my @best = (sort { $rows{$b} <=> $rows{$a} || $a <=> $b } keys %rows)[0 .. 4];
printf "%d %d\n", $_, $rows{$_} for grep { defined } @best;
print "total $total\n";
