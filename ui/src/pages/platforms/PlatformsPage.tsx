export default function PlatformsPage() {
  return null;
}
