import { ChevronRight } from 'lucide-react';
import { Fragment, type ComponentType, type ReactNode } from 'react';
import { displayText } from '@/design-system';
import { breadcrumbSegments, type BreadcrumbSegment } from './frame-model';

export interface BreadcrumbLinkProps {
  href: string;
  className?: string;
  children: ReactNode;
}

export interface BreadcrumbProps {
  path: string;
  segments?: BreadcrumbSegment[];
  linkComponent?: ComponentType<BreadcrumbLinkProps>;
}

function PlainLink({ href, className, children }: BreadcrumbLinkProps) {
  return (
    <a href={href} className={className}>
      {children}
    </a>
  );
}

export function Breadcrumb({ path, segments, linkComponent: Link = PlainLink }: BreadcrumbProps) {
  const crumbs = segments ?? breadcrumbSegments(path);
  if (crumbs.length === 0) return null;
  return (
    <nav aria-label="Breadcrumb" className="min-w-0">
      <ol className="flex min-w-0 items-center gap-1 text-desktop-sm">
        {crumbs.map((crumb, index) => {
          const isLast = index === crumbs.length - 1;
          return (
            <Fragment key={crumb.href}>
              {index > 0 && (
                <li aria-hidden className="text-text-secondary">
                  <ChevronRight size={14} />
                </li>
              )}
              <li className="min-w-0 truncate">
                {isLast ? (
                  <span aria-current="page" className="font-medium text-text-primary">
                    {displayText(crumb.label)}
                  </span>
                ) : (
                  <Link href={crumb.href} className="text-text-secondary hover:text-text-primary">
                    {displayText(crumb.label)}
                  </Link>
                )}
              </li>
            </Fragment>
          );
        })}
      </ol>
    </nav>
  );
}
