#!/usr/bin/perl
# Used by scripts/check-tidy.sh: of the sources it checks, prints those that the checks
# the main clang-tidy performs only in part (its `partial` table) can find anything in,
# so that the second clang-tidy parses only those. A file is named when its own text,
# or that of a header of the tree it includes, holds what those checks look for:
#   performance-no-automatic-move  a name declared const (not a reference or pointer)
#                                  and returned by a `return NAME;` of the same function
#                                  (a function's text reaches from the end of the one
#                                  before, a "}" at the start of a line, to its own)
#   bugprone-string-constructor    a std::string (or wstring, ..., string_view) named
# A header is looked into once: of the sources including a header that holds such a
# thing, the first one is named. What hides these things from the text (a const type
# behind an alias, a std::string member built by a braced list in another file) is
# left to the main clang-tidy, which performs the checks in part.
#
# For checks it knows nothing of, every source is named.
#
#   tidy-partial-files.pl CHECKS BUILD COMMANDS DEPS
# CHECKS: the checks, separated by commas; COMMANDS: "FILE<TAB>OBJECT" lines (the
# sources, relative to the tree); DEPS: what `ninja -t deps` says of those objects in
# BUILD. Run from the tree's root.
use strict;
use warnings;
use Cwd qw(getcwd realpath);

my ($checks, $build, $commands, $deps) = @ARGV;
my %known = map { $_ => 1 } qw(performance-no-automatic-move bugprone-string-constructor);
my $every = grep { !$known{$_} } split /,/, $checks;

my %mayFind;
sub may_find {
    my ($path) = @_;
    return $mayFind{$path} if exists $mayFind{$path};
    my $found = 0;
    if (open(my $fh, '<', $path)) {
        local $/;
        my $text = <$fh>;
        close $fh;
        if ($text =~ /\bstd::(?:basic_string|string|wstring|u8string|u16string|u32string)(?:_view)?\b|\busing\s+namespace\s+std\b/) {
            $found = 1;
        } else {
            FUNCTION: for my $function (split /^\}/m, $text) {
                my %returned = map { $_ => 1 } ($function =~ /\breturn[\s(]+([A-Za-z_]\w*)[\s)]*;/g);
                delete @returned{qw(true false nullptr this NULL)};
                for my $name (keys %returned) {
                    if ($function =~ /\bconst(?:expr)?\b[^;{}&*]*\b\Q$name\E\b\s*[=({;,):\[]/) {
                        $found = 1;
                        last FUNCTION;
                    }
                }
            }
        }
    }
    return $mayFind{$path} = $found;
}

# What each object was built from: the tree's own headers (not the system's, nor those
# the build generates).
my $root = getcwd() . '/';
my %headers;
my $object;
open(my $dh, '<', $deps) or die "$deps: $!";
while (my $line = <$dh>) {
    chomp $line;
    if ($line =~ /^(\S.*): #deps /) {
        $object = $1;
    } elsif (defined $object && $line =~ /^    (\S+)$/) {
        my $input = $1;
        next if $input =~ m{^/} || $input !~ /\.h$/;
        my $real = realpath("$build/$input");
        next unless defined $real && -f $real && index($real, $root) == 0;
        push @{$headers{$object}}, substr($real, length $root);
    }
}
close $dh;

my %covered;
open(my $ch, '<', $commands) or die "$commands: $!";
while (my $line = <$ch>) {
    chomp $line;
    my ($file, $obj) = split /\t/, $line;
    if ($every) {
        print "$file\n";
        next;
    }
    my $named = may_find($file);
    my @found = grep { may_find($_) } @{$headers{$obj} // []};
    $named ||= grep { !$covered{$_} } @found;
    if ($named) {
        $covered{$_} = 1 for @found;
        print "$file\n";
    }
}
close $ch;
