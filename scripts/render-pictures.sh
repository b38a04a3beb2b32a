#!/usr/bin/env bash
# Renders Quorvantile's artwork from the SVG sources in resources/artwork/ to the
# committed PNGs (so the build itself never needs librsvg):
#   resources/pictures/NAME.png, NAME@2x.png, NAME@3x.png
#   resources/appicon/quorvantile-{16,32,48,256}.png and resources/quorvantile.ico
# Needs: rsvg-convert (Debian package librsvg2-bin), ImageMagick's convert and python3.
# Runs from any folder; all paths are relative to this script's location.
set -euo pipefail

script_dir="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)"
res="$script_dir/../resources"
art="$res/artwork"
pictures="$res/pictures"
appicon="$res/appicon"

for tool in rsvg-convert convert python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "render-pictures.sh: '$tool' not found" >&2; exit 1; }
done

mkdir -p "$pictures" "$appicon"

# render SVG WIDTH HEIGHT OUTPUT
render() {
    rsvg-convert --format=png --width="$2" --height="$3" --output="$4" "$1"
}

# picture NAME SOURCE_SVG WIDTH_1X HEIGHT_1X  ->  NAME.png, NAME@2x.png, NAME@3x.png
picture() {
    local name="$1" svg="$art/$2" w="$3" h="$4" scale suffix
    for scale in 1 2 3; do
        suffix=""
        [[ $scale -gt 1 ]] && suffix="@${scale}x"
        render "$svg" $((w * scale)) $((h * scale)) "$pictures/$name$suffix.png"
    done
}

picture build1         build1.svg          32 32
picture reload         reload.svg          32 32
picture telly_64       telly.svg           64 64
picture telly_128      telly.svg          128 128
picture paypaldonateen paypaldonateen.svg 259 62
picture buymesomething buymesomething.svg 259 62

# Application icon: a simplified drawing for 16 px, the full drawing for the rest.
render "$art/appicon-16.svg" 16 16 "$appicon/quorvantile-16.png"
for size in 32 48 256; do
    render "$art/appicon.svg" "$size" "$size" "$appicon/quorvantile-$size.png"
done

# The Windows icon: 48, 32 and 16 px at 8 bits per pixel, then 256, 48, 32 and
# 16 px at 32 bits per pixel, every image a bitmap (no PNG inside the icon).
# The 8-bit images take the drawing with hard edges, cut down to 256 colours.
raw="$(mktemp -d)"
trap 'rm -rf -- "$raw"' EXIT
images=()
for size in 48 32 16; do
    convert "$appicon/quorvantile-$size.png" -channel A -threshold 50% +channel \
            -dither None -colors 256 -depth 8 "rgba:$raw/$size-8.rgba"
    images+=("$size:8:$raw/$size-8.rgba")
done
for size in 256 48 32 16; do
    convert "$appicon/quorvantile-$size.png" -depth 8 "rgba:$raw/$size-32.rgba"
    images+=("$size:32:$raw/$size-32.rgba")
done
python3 "$script_dir/write-ico.py" "$res/quorvantile.ico" "${images[@]}"

echo "render-pictures.sh: pictures written to $(cd -- "$res" && pwd)"
